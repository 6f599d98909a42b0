// The close of the main window: what the operator typed and has not yet stored reaches the tables
// before the program ends.
#include "app/TForm1.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "platform/ui/MessageBox.h"

#include <QCloseEvent>

namespace {
enum CloseChoice { TryAgain, CloseWithoutRecording };

QString notRecordedText(const QString &error)
{
    return WithFullStop(QStringLiteral("Changes were not recorded.\n") + error);
}
} // namespace

QString TForm1::StorePendingEdits()
{
    QString firstError;
    for (Table *table : {Table1, Table2, Table3}) {
        if (!table->isOpen())
            continue;
        try {
            table->post();
        } catch (const PlatformError &error) {
            if (firstError.isEmpty())
                firstError = error.message();
        }
    }
    return firstError;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    for (QString error = StorePendingEdits(); !error.isEmpty(); error = StorePendingEdits()) {
        const int choice =
            AskChoice(notRecordedText(error), QStringLiteral("Attention!"),
                      {QStringLiteral("Try again"), QStringLiteral("Close without recording")});
        if (choice == CloseWithoutRecording)
            break;
    }
    event->accept();
    emit closed();
}
