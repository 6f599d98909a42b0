#include "app/MessageBox.h"

#include <QCoreApplication>

namespace {
MessageBoxInterceptor &interceptor()
{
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
} // namespace

QString applicationTitle()
{
    return QStringLiteral("Dorvane");
}

void ShowMessage(const QString &text, const QString &caption)
{
    showBox({caption, text, QMessageBox::NoIcon});
}

void ShowErrorBox(const QString &message)
{
    QString text = message;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    showBox({applicationTitle(), text, QMessageBox::Critical});
}

MessageBoxInterceptor setMessageBoxInterceptor(MessageBoxInterceptor replacement)
{
    MessageBoxInterceptor previous = std::move(interceptor());
    interceptor() = std::move(replacement);
    return previous;
}
