#include "platform/csv/CsvWriter.h"

#include "platform/base/PlatformError.h"
#include "platform/registry/AtomicFile.h"

#include <QFileInfo>

namespace csv {

QString field(const QString &text)
{
    const bool quoted = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
                        text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString record(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += field(fields[i]);
    }
    return line + QStringLiteral("\r\n");
}

void Writer::add(const QStringList &fields)
{
    m_bytes += record(fields).toUtf8();
}

void Writer::save(const QString &path) const
{
    const QString failure = replaceFileAtomically(path, m_bytes);
    if (!failure.isEmpty())
        throw PlatformError(QStringLiteral("Cannot write %1: %2").arg(QFileInfo(path).fileName(), failure));
}

} // namespace csv
