/*
 * Writes a table's raw field bytes as CSV fields into a CsvBuffer. For a single-byte code page the
 * constructor precomputes the UTF-8 form of bytes 80 to FF, so appendText converts byte by byte
 * straight into space reserved in the buffer; a UTF-8 table is re-encoded through QString instead.
 * append picks by field type, handing numbers and dates to appendNumber and appendDate, which fall
 * back to appendText when the bytes are not what the type holds. Text is written unquoted first
 * and rewritten quoted only when the csv functions say it must be.
 */
#include "exchange/FieldToCsv.h"

#include "platform/csv/CsvWriter.h"
#include "platform/dbase/FieldCodec.h"
#include "platform/dbase/TableStore.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cstring>

namespace exchange {

namespace {

// Without the trailing blanks and NUL bytes that fill a character field; most of a name field is
// blanks, so they are skipped eight at a time.
QByteArrayView withoutPadding(QByteArrayView raw)
{
    // All eight bytes of kBlanks are equal, so the comparison holds whatever the byte order.
    // Example: "ABC" plus 27 blanks drops three words (to 6 bytes), then three single blanks,
    // leaving "ABC".
    constexpr quint64 kBlanks = 0x2020202020202020ull;
    qsizetype end = raw.size();
    quint64 word;
    while (end >= 8 && (std::memcpy(&word, raw.data() + end - 8, 8), word == kBlanks))
        end -= 8;
    while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
        --end;
    return raw.first(end);
}

// An optional minus, digits, and optionally a point with more digits.
bool isPlainDecimal(QByteArrayView text)
{
    // Example: "-12.50" passes; "12.", ".5", "+3" and "1e3" fail and go to the slower parse.
    qsizetype at = text.startsWith('-') ? 1 : 0;
    const auto digits = [&] {
        const qsizetype from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at > from;
    };
    if (!digits())
        return false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (!digits())
            return false;
    }
    return at == text.size();
}

} // namespace

FieldToCsv::FieldToCsv(const dbf::TableStore &store) : m_store(store), m_utf8(store.codePage().isUtf8())
{
    if (m_utf8)
        return;
    // Each upper-half byte is decoded on its own, and its UTF-8 form, cut to at most three bytes,
    // is stored with its length.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char single = char(byte);
        const QByteArray utf8 = store.codePage().decode(QByteArrayView(&single, 1)).toUtf8();
        Utf8Of &entry = m_upper[byte - 0x80];
        entry.length = quint8(qMin<qsizetype>(utf8.size(), 3));
        std::memcpy(entry.bytes, utf8.constData(), entry.length);
    }
}

void FieldToCsv::appendText(CsvBuffer &out, QByteArrayView raw) const
{
    QByteArray converted;
    // Decoding and re-encoding turns the bytes into well-formed UTF-8, invalid sequences replaced,
    // and gives the exact size to reserve.
    if (m_utf8)
        converted = QString::fromUtf8(raw).toUtf8();
    // Most text needs no quotes: converted straight into place, and only quoted afterwards if needed.
    char *const start = out.room(m_utf8 ? converted.size() : 3 * raw.size());
    char *end = start;
    if (m_utf8) {
        std::memcpy(start, converted.constData(), size_t(converted.size()));
        end += converted.size();
    } else {
        for (const char c : raw) {
            const auto byte = static_cast<quint8>(c);
            if (byte < 0x80) {
                *end++ = c;
            } else {
                const Utf8Of &entry = m_upper[byte - 0x80];
                // Three bytes are always copied, which the reservation allows even for the last
                // input byte, but end advances only by the entry's length, so the extra bytes are
                // overwritten next or lie past the committed end.
                std::memcpy(end, entry.bytes, 3);
                end += entry.length;
            }
        }
    }
    const QByteArrayView text(start, end - start);
    // Text that needs no quoting and does not start like a formula is kept where it was written.
    if (!csv::needsQuotes(text) && !csv::startsLikeFormula(text)) {
        out.commit(end);
        return;
    }
    QByteArray quoted;
    csv::appendField(quoted, text);
    // Committing back to start discards the unquoted copy before the quoted form is appended;
    // quoted is a separate array, so growing the buffer does not disturb it.
    out.commit(start);
    out.append(quoted);
}

void FieldToCsv::appendNumber(CsvBuffer &out, QByteArrayView raw) const
{
    const QByteArrayView text = dbf::codec::withoutPadding(raw);
    // Example: "+12" is not plain, parses as 12 and is written "12"; "1.5E3" becomes "1500". Text
    // that does not parse is written as text; empty stays empty.
    if (text.isEmpty() || isPlainDecimal(text)) {
        out.append(text);
        return;
    }
    bool ok = false;
    const double number = text.toByteArray().toDouble(&ok);
    if (ok)
        out.append(QByteArray::number(number, 'f', QLocale::FloatingPointShortest));
    else
        appendText(out, text);
}

void FieldToCsv::appendDate(CsvBuffer &out, QByteArrayView raw) const
{
    const QByteArrayView text = dbf::codec::withoutPadding(raw);
    // Only eight characters forming a valid yyyyMMdd date are reformatted; a blank date trims to
    // empty and goes through appendText as an empty field.
    const QDate date = text.size() == 8 ? QDate::fromString(QLatin1StringView(text), u"yyyyMMdd") : QDate();
    if (!date.isValid()) {
        appendText(out, text);
        return;
    }
    // yyyy-MM-dd out of the stored yyyyMMdd.
    char *at = out.room(10);
    std::memcpy(at, text.data(), 4);
    at[4] = '-';
    std::memcpy(at + 5, text.data() + 4, 2);
    at[7] = '-';
    std::memcpy(at + 8, text.data() + 6, 2);
    out.commit(at + 10);
}

void FieldToCsv::append(CsvBuffer &out, const char *record, int position) const
{
    using dbf::FieldType;
    namespace codec = dbf::codec;
    const dbf::FieldDef &def = m_store.field(position);
    const QByteArrayView raw = dbf::TableStore::fieldBytes(record, def);
    switch (def.type) {
    case FieldType::Character:
        // Character fields drop their padding here; memo text is passed on as stored.
        appendText(out, withoutPadding(raw));
        return;
    case FieldType::Numeric:
    case FieldType::Float:
        appendNumber(out, raw);
        return;
    case FieldType::Logical:
        // A logical that decodes to nothing leaves the field empty.
        if (const std::optional<bool> flag = codec::decodeLogical(raw))
            out.append(*flag ? 'T' : 'F');
        return;
    case FieldType::Date:
        appendDate(out, raw);
        return;
    case FieldType::Memo:
        // Block 0 means no memo and leaves the field empty.
        if (const quint32 block = m_store.memoBlock(record, position))
            appendText(out, m_store.memoBytes(block, position));
        return;
    case FieldType::General:
        if (const quint32 block = m_store.memoBlock(record, position))
            out.append(m_store.memoBytes(block, position).toBase64());
        return;
    case FieldType::Integer:
    case FieldType::AutoIncrement:
        if (const std::optional<qint64> number = codec::decodeBinaryInteger(raw))
            out.append(QByteArray::number(*number));
        return;
    case FieldType::Timestamp: {
        // Timestamps go through the store's own decoding and are written as ISO date and time; a
        // null value leaves the field empty.
        const QVariant value = m_store.value(record, position);
        if (!value.isNull())
            out.append(value.toDateTime().toString(Qt::ISODate).toLatin1());
        return;
    }
    }
}

} // namespace exchange
