#pragma once

#include <QStringList>
#include <QWidget>

class QPushButton;
class QTextEdit;

// The About window: a small modeless dialog with the program's purpose and the maker's contact
// details, created hidden at start-up and shown by "Help" > "About program".
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    // The lines of the memo, top to bottom.
    static QStringList aboutLines();

    // "About program": hides the window and shows it again, so that a window already open comes
    // to the front instead of a second one being made.
    void ShowInFront();

    // "Close".
    void Button1Click();

    QTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
