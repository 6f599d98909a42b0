/*
 * Routes message boxes and question boxes through one place. When a process-wide interceptor is
 * set, it receives each box instead of a real QMessageBox being shown. An intercepted question
 * takes its index from an optional answerer, or takes the last choice when there is no answerer.
 * Each setter swaps in its replacement and returns the previous function so that callers can
 * restore it.
 */
#include "app/MessageBox.h"

#include <QCoreApplication>
#include <QPushButton>
#include <algorithm>

namespace {
MessageBoxInterceptor &interceptor()
{
    // Function-local static created on first use; while it is empty, boxes are really shown.
    static MessageBoxInterceptor current;
    return current;
}

void showBox(const ShownBox &box)
{
    if (const MessageBoxInterceptor &intercept = interceptor()) {
        intercept(box);
        return;
    }
    QMessageBox messageBox(box.icon, box.caption, box.text, QMessageBox::Ok);
    messageBox.exec();
}

ChoiceAnswerer &answerer()
{
    static ChoiceAnswerer current;
    return current;
}

int askBox(const ShownBox &box)
{
    if (const MessageBoxInterceptor &intercept = interceptor()) {
        intercept(box);
        // The answerer's index is clamped into range: with three choices, 7 gives 2 and -1 gives
        // 0. Without an answerer the last choice is taken.
        const int last = int(box.choices.size()) - 1;
        return answerer() ? std::clamp(answerer()(box), 0, last) : last;
    }
    QMessageBox messageBox(box.icon, box.caption, box.text, QMessageBox::NoButton);
    QList<QPushButton *> buttons;
    for (const QString &choice : box.choices)
        buttons.append(messageBox.addButton(choice, QMessageBox::AcceptRole));
    // The first choice is both the default and the escape button, so Enter or Escape picks it.
    messageBox.setDefaultButton(buttons.first());
    messageBox.setEscapeButton(buttons.first());
    messageBox.exec();
    // A box closed without a button leaves clickedButton null; indexOf then returns -1, which is
    // mapped to 0, the first choice.
    return std::max(0, int(buttons.indexOf(messageBox.clickedButton())));
}
} // namespace

QString applicationTitle()
{
    return QStringLiteral("Dorvane");
}

void ShowMessage(const QString &text, const QString &caption)
{
    showBox({caption, text, QMessageBox::NoIcon, {}});
}

void ShowErrorBox(const QString &message)
{
    QString text = message;
    // A message already ending in a full stop is left as it is, so no double stop appears.
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    showBox({applicationTitle(), text, QMessageBox::Critical, {}});
}

int AskChoice(const QString &text, const QString &caption, const QStringList &choices)
{
    Q_ASSERT_X(!choices.isEmpty(), "AskChoice", "a question offers at least one choice");
    return askBox({caption, text, QMessageBox::Warning, choices});
}

MessageBoxInterceptor setMessageBoxInterceptor(MessageBoxInterceptor replacement)
{
    // The old function is moved out before the new one is stored, and it is returned so the caller
    // can restore it.
    MessageBoxInterceptor previous = std::move(interceptor());
    interceptor() = std::move(replacement);
    return previous;
}

ChoiceAnswerer setChoiceAnswerer(ChoiceAnswerer replacement)
{
    ChoiceAnswerer previous = std::move(answerer());
    answerer() = std::move(replacement);
    return previous;
}
