#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

// What every tool window of the program gets from one place: Escape closes it, F1 opens the help
// at the window's own page, a "Close" button for its button row, a size and position remembered for
// the next opening (by the window's object name, also when the window is made anew) and kept within
// the screen, and the accessible role of a window, so that a screen reader announces it as one.
//
//     new ToolWindowFrame(this, QStringLiteral("register.html"));
//     buttons->addWidget(ToolWindowFrame::closeButton(this));
class ToolWindowFrame : public QObject {
    Q_OBJECT
public:
    ToolWindowFrame(QWidget *window, const QString &helpPage);

    QString helpPage() const { return m_helpPage; }
    // The window's "Close" button (Alt+C), named for tests and screen readers.
    static QPushButton *closeButton(QWidget *window);
    // A window the frame does not otherwise serve (the card information window, the progress
    // window) is still announced as a window.
    static void exposeAsWindow(QWidget *window);
    // Names the parts Qt leaves unnamed for a screen reader: the clear button of each text field
    // ("Clear" and the field's name), the scroll bars of each scrolled view (the view's name and
    // the direction), the list of each drop-down box and the pop-up of each menu. The frame does it
    // when its window is shown; the main window and the About window call it themselves.
    static void nameInnerParts(QWidget *root);
    // The place a window is given when it opens again: the remembered one, moved and shrunk so
    // that it lies within the available area.
    static QRect keptWithin(const QRect &remembered, const QRect &available);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QString m_helpPage;
};
