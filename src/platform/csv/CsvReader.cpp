/*
 * Reads a CSV file held in memory. decode picks UTF-8 or Windows-1250, and separatorOf picks a
 * comma or a semicolon from the header line. Parser then walks the text once with a cursor and a
 * line counter, appending records to the Document until the end or the first fault, which it
 * records there.
 */
#include "platform/csv/CsvReader.h"

#include "platform/dbase/CodePage.h"

#include <QStringDecoder>

namespace csv {

namespace {

bool isLineBreak(QChar ch)
{
    return ch == QLatin1Char('\n') || ch == QLatin1Char('\r');
}

// The length of the line break at at: 2 for CR LF, 1 for a lone CR or LF.
qsizetype lineBreakLength(QStringView text, qsizetype at)
{
    if (text[at] == QLatin1Char('\r') && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n'))
        return 2;
    return 1;
}

QChar separatorOf(QStringView text)
{
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    bool quoted = false;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && isLineBreak(ch))
            break;
        else if (!quoted && ch == QLatin1Char(','))
            ++commas;
        else if (!quoted && ch == QLatin1Char(';'))
            ++semicolons;
    }
    // A tie, including none of either, gives a comma; quotes toggle a flag, so separators inside a
    // quoted field do not count.
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

class Parser {
public:
    Parser(QStringView text, QChar separator, Document &document)
        : m_text(text), m_separator(separator), m_document(document)
    {}

    void run()
    {
        while (m_at < m_text.size()) {
            // Blank lines make no record but still advance the line count, so later records keep
            // their real line numbers.
            if (isLineBreak(m_text[m_at])) { // a line with nothing on it
                m_at += lineBreakLength(m_text, m_at);
                ++m_line;
                continue;
            }
            Record record;
            record.line = m_line;
            // After a fault the Document already holds the error; the loop stops and the records
            // read so far stay.
            if (!readRecord(record.fields))
                return;
            m_document.records.append(std::move(record));
        }
    }

private:
    // Reads fields up to the end of the record and past its line break; false after a fault.
    bool readRecord(QStringList &fields)
    {
        while (true) {
            QString field;
            if (m_at < m_text.size() && m_text[m_at] == QLatin1Char('"')) {
                if (!readQuoted(field))
                    return false;
            } else {
                const qsizetype start = m_at;
                // An unquoted field runs to the separator, a line break or the end of the text; a
                // double quote inside it is kept as text.
                while (m_at < m_text.size() && m_text[m_at] != m_separator && !isLineBreak(m_text[m_at]))
                    ++m_at;
                field = m_text.sliced(start, m_at - start).toString();
            }
            fields.append(std::move(field));
            // Text that ends without a final line break still ends the last record.
            if (m_at >= m_text.size())
                return true;
            if (m_text[m_at] == m_separator) {
                ++m_at;
                continue;
            }
            m_at += lineBreakLength(m_text, m_at);
            ++m_line;
            return true;
        }
    }

    bool readQuoted(QString &field)
    {
        // A field that is never closed is reported at the line where it opened, not where the text
        // ended.
        const int startLine = m_line;
        ++m_at;
        while (true) {
            const qsizetype quote = m_text.indexOf(QLatin1Char('"'), m_at);
            if (quote < 0)
                return fail(startLine,
                            QStringLiteral("a field that opens with a double quote is never closed"));
            const QStringView part = m_text.sliced(m_at, quote - m_at);
            // Line breaks inside a quoted field advance the count, CR LF once, so the next
            // record's line stays right.
            for (qsizetype i = 0; i < part.size(); ++i) {
                if (isLineBreak(part[i])) {
                    i += lineBreakLength(part, i) - 1;
                    ++m_line;
                }
            }
            field += part;
            m_at = quote + 1;
            // Two double quotes in a row stand for one literal quote, and the field goes on:
            // "a""b" reads as a"b.
            if (m_at < m_text.size() && m_text[m_at] == QLatin1Char('"')) {
                field += QLatin1Char('"');
                ++m_at;
                continue;
            }
            // After the closing quote only a separator, a line break or the end may follow, so
            // "a"b is a fault.
            if (m_at < m_text.size() && m_text[m_at] != m_separator && !isLineBreak(m_text[m_at]))
                return fail(m_line, QStringLiteral("text follows the closing double quote of a field; a "
                                                   "double quote inside a quoted field is written twice"));
            return true;
        }
    }

    bool fail(int line, const QString &text)
    {
        m_document.errorLine = line;
        m_document.error = text;
        return false;
    }

    QStringView m_text;
    QChar m_separator;
    Document &m_document;
    qsizetype m_at = 0;
    int m_line = 1;
};

} // namespace

// Counts leading apostrophes; text with none, or made only of apostrophes, stays as it is. When a
// formula character follows them, one apostrophe goes, so "''=1" gives "'=1", which undoes the
// writer's guard.
QString withoutFormulaGuard(const QString &field)
{
    qsizetype at = 0;
    while (at < field.size() && field[at] == QLatin1Char('\''))
        ++at;
    if (at == 0 || at == field.size())
        return field;
    const char16_t first = field[at].unicode();
    if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
        return field.mid(1);
    return field;
}

QString decode(QByteArrayView bytes, QString *encoding)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Decodes the whole input in one pass; hasError reports any invalid sequence, and then the
    // bytes are read as Windows-1250 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        if (encoding)
            *encoding = QStringLiteral("UTF-8");
        return text;
    }
    const dbf::CodePage windows1250 = dbf::CodePage::windows1250();
    if (encoding)
        *encoding = windows1250.name();
    return windows1250.decode(bytes);
}

Document read(QByteArrayView bytes)
{
    Document document;
    const QString text = decode(bytes, &document.encoding);
    document.separator = separatorOf(text);
    Parser(text, document.separator, document).run();
    return document;
}

} // namespace csv
