#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

// Every box the program shows goes through these functions. Each box is wide enough for the window
// manager to show its whole caption beside the title bar's buttons.
//
// ShowMessage: a program message, a QMessageBox without parent with the exact text and caption
// and one OK button. ShowErrorBox: the standard error box for platform failures: the message
// (a full stop appended when it has none), the application title as caption, a critical icon, OK.
void ShowMessage(const QString &text, const QString &caption);
void ShowErrorBox(const QString &message);

// AskChoice: a program question, a warning box without parent with the exact text and caption and
// one button for each choice, in that order; the first is the default and the one Escape takes.
// Returns the index of the choice taken.
int AskChoice(const QString &text, const QString &caption, const QStringList &choices);

// The application title used as the error box caption.
QString applicationTitle();

struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList choices; // the buttons of a question; empty for a box with one OK button
};
// Tests install an interceptor that records the box instead of showing it; empty restores.
using MessageBoxInterceptor = std::function<void(const ShownBox &)>;
MessageBoxInterceptor setMessageBoxInterceptor(MessageBoxInterceptor interceptor);
// While an interceptor is installed, a question is answered by the answerer, which returns the index
// of the choice to take; without one the last choice is taken. Empty restores.
using ChoiceAnswerer = std::function<int(const ShownBox &)>;
ChoiceAnswerer setChoiceAnswerer(ChoiceAnswerer answerer);
