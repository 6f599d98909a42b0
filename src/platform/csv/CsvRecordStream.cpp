/*
 * Streams CSV records from a QIODevice in 64 KB pieces. fill appends a piece after dropping the
 * bytes before the current record, peek gives the next byte and refills as needed, and next splits
 * one record into raw byte fields through readPlain and readQuoted. Faults go through fail, which
 * keeps the first one and makes later calls return false. scanUtf8 is a separate pass that checks
 * the encoding with Utf8Checker without keeping the input.
 */
#include "platform/csv/CsvRecordStream.h"

#include <QBuffer>
#include <QIODevice>
#include <cstring>

namespace csv {

namespace {

bool isLineBreak(int byte)
{
    return byte == '\n' || byte == '\r';
}

// The separator of the header line: the one of comma and semicolon it holds more of outside quotes.
char separatorOf(QByteArrayView text)
{
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && isLineBreak(c))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

// A strict UTF-8 check that can be fed in pieces: no overlong forms, no surrogates, nothing past
// U+10FFFF.
class Utf8Checker {
public:
    // False at the first byte that is not UTF-8; lines counts the line breaks before it.
    bool feed(QByteArrayView bytes, int &lines)
    {
        for (const char c : bytes) {
            const auto byte = uchar(c);
            // A continuation byte: its range is narrowed only right after E0, ED, F0 or F4, then
            // reset to 80..BF. E0 needs A0..BF (no overlong forms), ED allows at most 9F (no
            // surrogates), F0 needs at least 90, and F4 allows at most 8F (nothing past U+10FFFF).
            if (m_left > 0) {
                if (byte < m_low || byte > m_high)
                    return false;
                m_low = 0x80, m_high = 0xBF;
                --m_left;
                continue;
            }
            // Line breaks are counted only outside multibyte sequences: a CR counts, and an LF
            // right after a CR does not count again, so CR LF, CR and LF each make one line.
            if (byte == '\n') {
                if (!m_afterCr)
                    ++lines;
                m_afterCr = false;
                continue;
            }
            m_afterCr = byte == '\r';
            if (m_afterCr)
                ++lines;
            if (byte < 0x80)
                continue;
            // C0, C1, F5 to FF and a stray continuation byte never start a valid sequence, so they
            // fail.
            if (byte >= 0xC2 && byte <= 0xDF)
                m_left = 1;
            else if (byte >= 0xE0 && byte <= 0xEF)
                m_left = 2, m_low = byte == 0xE0 ? 0xA0 : 0x80, m_high = byte == 0xED ? 0x9F : 0xBF;
            else if (byte >= 0xF0 && byte <= 0xF4)
                m_left = 3, m_low = byte == 0xF0 ? 0x90 : 0x80, m_high = byte == 0xF4 ? 0x8F : 0xBF;
            else
                return false;
        }
        return true;
    }
    // A sequence cut off at the end of the input leaves m_left above zero.
    bool complete() const { return m_left == 0; }

private:
    int m_left = 0;
    uchar m_low = 0x80;
    uchar m_high = 0xBF;
    bool m_afterCr = false;
};

QString longRecord()
{
    return QStringLiteral("a record is longer than %1 MB, the most one may hold")
        .arg(RecordStream::LongestRecord / (1024 * 1024));
}

} // namespace

RecordStream::RecordStream(QIODevice &device, qint64 limit) : m_device(device), m_limit(limit)
{
    // Reads until at least three bytes are buffered, or the input ends, so the byte order mark
    // test sees the mark whole.
    while (m_buffer.size() < 3 && fill()) {
    }
    if (QByteArrayView(m_buffer).startsWith("\xEF\xBB\xBF"))
        m_at = 3;
    // The header line decides the separator: read on until it ends (within a record's length).
    bool quoted = false;
    for (qsizetype i = m_at;; ++i) {
        // When the buffered bytes run out, it refills, or it stops if the header is already longer
        // than a record may be or the input has ended; the separator is then taken from what was
        // read.
        if (i == m_buffer.size() && (m_buffer.size() - m_at > LongestRecord || !fill()))
            break;
        const char c = m_buffer[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && isLineBreak(c))
            break;
    }
    m_separator = separatorOf(QByteArrayView(m_buffer).sliced(m_at));
}

bool RecordStream::fill()
{
    if (m_end || m_failed)
        return false;
    // Bytes before the current record are dropped, so the buffer holds only the record in progress
    // plus new pieces; m_at moves down by the same amount.
    if (m_recordStart > 0) {
        m_buffer.remove(0, m_recordStart);
        m_at -= m_recordStart;
        m_recordStart = 0;
    }
    if (m_buffer.size() > LongestRecord)
        return fail(m_line, longRecord());
    const qsizetype before = m_buffer.size();
    m_buffer.resize(before + PieceBytes);
    const qint64 count = m_device.read(m_buffer.data() + before, PieceBytes);
    m_buffer.resize(before + qMax<qint64>(count, 0));
    if (count < 0)
        return fail(m_line, QStringLiteral("the file cannot be read: %1").arg(m_device.errorString()));
    if (count == 0) {
        m_end = true;
        return false;
    }
    m_read += count;
    // The limit is checked on the running total: with a 10 MB limit, the piece that takes the
    // total past 10 MB fails.
    if (m_limit > 0 && m_read > m_limit)
        return fail(m_line, QStringLiteral("the file is longer than %1 MB, the most an import reads")
                                .arg(m_limit / (1024 * 1024)));
    return true;
}

int RecordStream::peek()
{
    if (m_at >= m_buffer.size() && !fill())
        return -1;
    return uchar(m_buffer[m_at]);
}

bool RecordStream::fail(int line, const QString &text)
{
    // Only the first fault is kept, so a later failure in the same call cannot overwrite its
    // cause.
    if (!m_failed) {
        m_failed = true;
        m_errorLine = line;
        m_error = text;
    }
    return false;
}

void RecordStream::countLineBreaks(QByteArrayView part)
{
    for (const char c : part) {
        // m_afterCr carries over between calls, so a CR at the end of one piece and an LF at the
        // start of the next count as one line.
        if (c == '\n' && m_afterCr) {
            m_afterCr = false;
            continue;
        }
        m_afterCr = c == '\r';
        if (isLineBreak(c))
            ++m_line;
    }
}

void RecordStream::readPlain(QByteArray &field)
{
    while (true) {
        const qsizetype from = m_at;
        while (m_at < m_buffer.size()) {
            const char c = m_buffer[m_at];
            if (c == m_separator || isLineBreak(c))
                break;
            ++m_at;
        }
        field.append(QByteArrayView(m_buffer).sliced(from, m_at - from));
        // A field that reaches the buffer's end goes on after a refill; it stops at a separator, a
        // line break or the end of the input.
        if (m_at < m_buffer.size() || !fill())
            return;
    }
}

bool RecordStream::readQuoted(QByteArray &field)
{
    const int startLine = m_line;
    ++m_at;
    // A CR before the opening quote must not pair with an LF at the start of the field.
    m_afterCr = false;
    while (true) {
        const auto *start = m_buffer.constData() + m_at;
        const auto *quote =
            static_cast<const char *>(std::memchr(start, '"', size_t(m_buffer.size() - m_at)));
        if (!quote) {
            const QByteArrayView part(start, m_buffer.size() - m_at);
            countLineBreaks(part);
            field.append(part);
            m_at = m_buffer.size();
            // At the end of the input the field was never closed, and this is reported at its
            // opening line; a read or limit fault already recorded is left as it stands.
            if (!fill())
                return m_failed ? false
                                : fail(startLine, QStringLiteral("a field that opens with a double quote is "
                                                                 "never closed"));
            continue;
        }
        const QByteArrayView part(start, quote - start);
        countLineBreaks(part);
        field.append(part);
        m_at += part.size() + 1;
        const int after = peek();
        if (after == '"') {
            field.append('"');
            m_afterCr = false;
            ++m_at;
            continue;
        }
        if (m_failed)
            return false;
        // After the closing quote only a separator, a line break or the end of the input may come.
        if (after != -1 && after != m_separator && !isLineBreak(after))
            return fail(m_line, QStringLiteral("text follows the closing double quote of a field; a "
                                               "double quote inside a quoted field is written twice"));
        return true;
    }
}

bool RecordStream::next(RawRecord &record)
{
    if (m_failed)
        return false;
    // fill keeps the bytes from m_recordStart on until the record is done; it moves past each
    // blank line that is skipped.
    m_recordStart = m_at;
    for (int byte = peek(); isLineBreak(byte); byte = peek()) { // lines with nothing on them
        ++m_at;
        if (byte == '\r' && peek() == '\n')
            ++m_at;
        ++m_line;
        m_recordStart = m_at;
    }
    if (m_failed || peek() == -1)
        return false;
    record.line = m_line;
    record.fields.clear();
    while (true) {
        QByteArray field;
        if (peek() == '"') {
            if (!readQuoted(field))
                return false;
        } else {
            readPlain(field);
        }
        if (m_failed)
            return false;
        record.fields.append(std::move(field));
        // A record that spans pieces is measured from its start; one longer than LongestRecord
        // fails at the line it began on.
        if (m_at - m_recordStart > LongestRecord)
            return fail(record.line, longRecord());
        const int byte = peek();
        if (m_failed)
            return false;
        if (byte == -1)
            return true;
        ++m_at;
        if (byte == m_separator)
            continue;
        if (byte == '\r' && peek() == '\n')
            ++m_at;
        ++m_line;
        return !m_failed;
    }
}

Utf8Scan scanUtf8(QIODevice &device, qint64 limit)
{
    Utf8Scan scan;
    Utf8Checker checker;
    QByteArray piece(RecordStream::PieceBytes, Qt::Uninitialized);
    qint64 total = 0;
    int lines = 0;
    bool first = true;
    while (true) {
        const qint64 count = device.read(piece.data(), piece.size());
        if (count < 0) {
            scan.readError = device.errorString();
            return scan;
        }
        if (count == 0)
            break;
        total += count;
        if (limit > 0 && total > limit) {
            scan.tooLong = true;
            return scan;
        }
        QByteArrayView bytes(piece.constData(), count);
        // The byte order mark is only looked for at the start of the input.
        if (first && bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        first = false;
        // After the first bad byte the checking stops, but reading goes on, so a read error or the
        // limit is still reported.
        if (scan.utf8 && !checker.feed(bytes, lines)) {
            scan.utf8 = false;
            scan.firstOtherLine = lines + 1;
        }
    }
    // A multibyte sequence cut off at the end makes the input not UTF-8, at the last line counted.
    if (scan.utf8 && !checker.complete()) {
        scan.utf8 = false;
        scan.firstOtherLine = lines + 1;
    }
    return scan;
}

Utf8Scan scanUtf8(QByteArrayView bytes)
{
    QBuffer buffer;
    buffer.setData(bytes.data(), bytes.size());
    buffer.open(QIODevice::ReadOnly);
    return scanUtf8(buffer);
}

} // namespace csv
