#include <QApplication>

// Program entry; the start-up sequence is built with the main window.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    return 0;
}
