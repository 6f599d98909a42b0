#include "app/MessageBox.h"
#include "app/PlatformError.h"
#include "app/ProgramState.h"
#include "app/RegFileSettingsStore.h"
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "app/WindowFont.h"
#include "card/TForm3.h"
#include "card/TForm4.h"

#include <QApplication>
#include <QDir>
#include <memory>

// Program entry: creates the main window (which opens the tables and loads the settings) and the
// three other windows, hidden, then runs the event loop. A table that cannot be opened ends the
// program before any window is shown.
int main(int argc, char *argv[])
{
    KeepPixelLayout();
    QApplication application(argc, argv);
    QApplication::setApplicationName(applicationTitle());
    QApplication::setFont(WindowFont(13));

    ProgramState state;
    RegFileSettingsStore settings(RegFileSettingsStore::defaultFolder());
    std::unique_ptr<TForm1> form1;
    try {
        form1 = std::make_unique<TForm1>(state, settings, QDir::currentPath());
    } catch (const PlatformError &error) {
        ShowErrorBox(error.message());
        return 1;
    }
    TForm2 form2;
    TForm3 form3;
    TForm4 form4;
    form1->attachWindows(&form2, &form3, &form4);
    QObject::connect(form1.get(), &TForm1::closed, &application, &QApplication::quit);

    form1->show();
    return application.exec();
}
