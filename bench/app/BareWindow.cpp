// The anchor of the start-up and memory figures: a bare Qt Widgets main window and nothing else.
// With --text it also holds a password box and a button with a caption, as a start screen does:
// the floor of any window that shows text, since the first text loads the font configuration.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto *password = new QLineEdit(&window);
        password->setEchoMode(QLineEdit::Password);
        password->setGeometry(8, 8, 86, 21);
        auto *confirm = new QPushButton(QStringLiteral("Confirm"), &window);
        confirm->setGeometry(104, 8, 84, 22);
    }
    window.show();
    return application.exec();
}
