#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

// Every box the program shows goes through these functions.
//
// ShowMessage: a program message, a QMessageBox without parent with the exact text and caption
// and one OK button. ShowErrorBox: the standard error box for platform failures: the message
// (a full stop appended when it has none), the application title as caption, a critical icon, OK.
void ShowMessage(const QString &text, const QString &caption);
void ShowErrorBox(const QString &message);

// The application title used as the error box caption.
QString applicationTitle();

struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};
// Tests install an interceptor that records the box instead of showing it; empty restores.
using MessageBoxInterceptor = std::function<void(const ShownBox &)>;
MessageBoxInterceptor setMessageBoxInterceptor(MessageBoxInterceptor interceptor);
