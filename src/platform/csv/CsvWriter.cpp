/*
 * Writes CSV. appendField encodes one UTF-8 field with the formula guard and quoting, and field
 * and record build QStrings from it with commas and CR LF. Writer collects the records after a
 * byte order mark and saves them in one write.
 */
#include "platform/csv/CsvWriter.h"

#include "platform/base/PlatformError.h"
#include "platform/files/SafeFile.h"

#include <algorithm>

namespace csv {

bool needsQuotes(QByteArrayView utf8)
{
    const auto special = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
    return std::any_of(utf8.begin(), utf8.end(), special) || utf8.startsWith(' ') || utf8.endsWith(' ');
}

bool startsLikeFormula(QByteArrayView utf8)
{
    qsizetype at = 0;
    while (at < utf8.size() && utf8[at] == '\'')
        ++at; // an apostrophe the import would take off is guarded too, so that it comes back
    // Empty text, or text made only of apostrophes, gets no guard.
    if (at == utf8.size())
        return false;
    const char first = utf8[at];
    return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

void appendField(QByteArray &line, QByteArrayView utf8)
{
    const bool guarded = startsLikeFormula(utf8);
    if (!needsQuotes(utf8)) {
        if (guarded)
            line.append('\'');
        line.append(utf8);
        return;
    }
    line.append('"');
    // The guard apostrophe goes inside the quotes, so it stays part of the field's value.
    if (guarded)
        line.append('\'');
    for (qsizetype from = 0;;) {
        const qsizetype quote = utf8.indexOf('"', from);
        if (quote < 0) {
            line.append(utf8.sliced(from));
            break;
        }
        // Copies up to and including each double quote, then adds a second one: a"b becomes
        // "a""b".
        line.append(utf8.sliced(from, quote + 1 - from)).append('"');
        from = quote + 1;
    }
    line.append('"');
}

QString field(const QString &text)
{
    QByteArray line;
    appendField(line, text.toUtf8());
    return QString::fromUtf8(line);
}

QString record(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += field(fields[i]);
    }
    // Every record ends in CR LF, also one with no fields.
    return line + QStringLiteral("\r\n");
}

void Writer::add(const QStringList &fields)
{
    m_bytes += record(fields).toUtf8();
}

void Writer::save(const QString &path) const
{
    files::writeFileAtomically(path, m_bytes, 0600);
}

} // namespace csv
