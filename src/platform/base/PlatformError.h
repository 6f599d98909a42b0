#pragma once

#include <QString>
#include <stdexcept>

// A failure raised by a platform service (table layer, settings store, integer conversion,
// serial open). Handlers let it propagate; the handler guard shows it in the standard error box.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A failure's message as the error box shows it: with a full stop at its end.
inline QString WithFullStop(QString message)
{
    if (!message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.');
    return message;
}
