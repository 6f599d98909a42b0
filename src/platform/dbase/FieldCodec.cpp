/*
 * Converts between the raw bytes of dBASE record fields and Qt values. Decoders take a view of one
 * field's bytes and return std::optional, with nullopt meaning empty or unreadable. Encoders
 * return bytes of exactly the field length, or an Encoded with an error text and no bytes when the
 * value does not fit. Text goes through the table's CodePage, numbers are right-aligned ASCII
 * padded with blanks, and binary integers and timestamps are big-endian with the sign bit flipped.
 */
#include "platform/dbase/FieldCodec.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace dbf::codec {

QString withoutTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// Both spaces and NULs count as padding, at either end; all padding gives an empty view.
QByteArrayView withoutPadding(QByteArrayView raw)
{
    qsizetype begin = 0;
    qsizetype end = raw.size();
    while (begin < end && (raw[begin] == ' ' || raw[begin] == '\0'))
        ++begin;
    while (end > begin && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
        --end;
    return raw.sliced(begin, end - begin);
}

// An empty view counts as blank.
bool isBlank(QByteArrayView raw)
{
    for (char byte : raw) {
        if (byte != ' ' && byte != '\0')
            return false;
    }
    return true;
}

// Only trailing padding is removed, so leading blanks in text survive.
QString decodeCharacter(QByteArrayView raw, const CodePage &codePage)
{
    qsizetype end = raw.size();
    while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
        --end;
    return codePage.decode(raw.first(end));
}

QByteArray trimmedAscii(QByteArrayView raw)
{
    return withoutPadding(raw).toByteArray();
}

std::optional<bool> decodeLogical(QByteArrayView raw)
{
    if (raw.isEmpty())
        return std::nullopt;
    // Only the first byte decides.
    switch (raw[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return false;
    default:
        return std::nullopt;
    }
}

std::optional<qint64> decodeBinaryInteger(QByteArrayView raw)
{
    if (raw.size() != 4)
        return std::nullopt;
    quint32 value = qFromBigEndian<quint32>(raw.data());
    // All zero bytes are the empty field; after flipping the sign bit, 80 00 00 05 gives 5 and 7F
    // FF FF FF gives -1.
    if (value == 0)
        return std::nullopt;
    value ^= 0x80000000u;
    return static_cast<qint32>(value);
}

std::optional<double> decodeTimestamp(QByteArrayView raw)
{
    if (raw.size() != 8 || isBlank(raw))
        return std::nullopt;
    quint64 bits = qFromBigEndian<quint64>(raw.data());
    // Stored with the sign bit flipped for positive values and all bits flipped for negative ones.
    bits = (bits & 0x8000000000000000ull) ? bits ^ 0x8000000000000000ull : ~bits;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::optional<quint32> decodeMemoPointer(QByteArrayView raw)
{
    // A 4-byte pointer is a binary little-endian block number; other widths hold decimal digits,
    // and all padding gives block 0.
    if (raw.size() == 4)
        return qFromLittleEndian<quint32>(raw.data());
    // Digits padded with blanks or NULs on either side; all blank means no memo.
    quint64 block = 0;
    for (const char digit : withoutPadding(raw)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        block = block * 10 + quint64(digit - '0');
        // A block number past 32 bits is refused rather than wrapped.
        if (block > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<quint32>(block);
}

std::optional<qint64> decodeWholeNumber(QByteArrayView raw)
{
    qsizetype begin = 0;
    qsizetype end = raw.size();
    while (begin < end && raw[begin] == ' ')
        ++begin;
    while (end > begin && raw[end - 1] == ' ')
        --end;
    bool negative = false;
    if (begin < end && (raw[begin] == '-' || raw[begin] == '+'))
        negative = raw[begin++] == '-';
    // At most 18 digits, so the value stays below 10^18 and cannot overflow qint64; an empty digit
    // run, as in "-" alone, gives nullopt.
    if (begin == end || end - begin > 18)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char digit = raw[i];
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    return negative ? -value : value;
}

std::optional<qint64> parseInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only an optional sign and ASCII digits pass the scan; toLongLong then rejects values beyond
    // qint64.
    qsizetype i = (trimmed[0] == QLatin1Char('+') || trimmed[0] == QLatin1Char('-')) ? 1 : 0;
    if (i == trimmed.size())
        return std::nullopt;
    for (; i < trimmed.size(); ++i) {
        if (trimmed[i] < QLatin1Char('0') || trimmed[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> parseDecimal(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The filter keeps words such as "inf" and "nan" and separators such as commas out, and the
    // finite check below refuses a result such as 1e400 that overflows.
    for (QChar ch : trimmed) {
        if (!(ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char('-') || ch == QLatin1Char('+') ||
              ch == QLatin1Char('e') || ch == QLatin1Char('E')))
            return std::nullopt;
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Encoded encodeCharacter(const QString &text, int length, const CodePage &codePage)
{
    const QChar bad = codePage.firstUnencodable(text);
    if (!bad.isNull())
        return {{},
                QStringLiteral("the character '%1' (U+%2) has no place in the table's code page %3")
                    .arg(QString(bad))
                    .arg(bad.unicode(), 4, 16, QLatin1Char('0'))
                    .arg(codePage.name())};
    QByteArray bytes = *codePage.encode(text);
    // Trailing blanks don't count against the length: "AB   " fits a 2-byte field as "AB".
    while (bytes.endsWith(' '))
        bytes.chop(1);
    if (bytes.size() > length)
        return {{},
                QStringLiteral("the text is %1 bytes long but the field holds at most %2")
                    .arg(bytes.size())
                    .arg(length)};
    bytes.append(QByteArray(length - bytes.size(), ' '));
    return {bytes, {}};
}

namespace {

// The value 42 in a 5-byte field becomes "   42"; a number with seven characters in that field
// gives an error naming the value.
Encoded rightAligned(const QByteArray &digits, const FieldDef &field, const QString &shown)
{
    if (digits.size() > field.length)
        return {{},
                QStringLiteral("the value %1 needs %2 characters but the field holds %3")
                    .arg(shown)
                    .arg(digits.size())
                    .arg(field.length)};
    return {QByteArray(field.length - digits.size(), ' ') + digits, {}};
}

} // namespace

Encoded encodeInteger(qint64 value, const FieldDef &field)
{
    // An integer bound for a field with decimals is written as fixed-point text with that many
    // decimals.
    if (field.decimals > 0)
        return encodeDecimal(static_cast<double>(value), field);
    return rightAligned(QByteArray::number(value), field, QString::number(value));
}

Encoded encodeDecimal(double value, const FieldDef &field)
{
    // -1.5 with one decimal gives "-1.5", four characters, which a 3-byte field refuses.
    const QByteArray digits = QByteArray::number(value, 'f', field.decimals);
    return rightAligned(digits, field, QString::fromLatin1(digits));
}

QByteArray encodeLogical(std::optional<bool> value)
{
    // No value is written as one blank.
    if (!value)
        return QByteArray(1, ' ');
    return QByteArray(1, *value ? 'T' : 'F');
}

QByteArray encodeDate(QDate date)
{
    // An invalid date is written as eight blanks.
    if (!date.isValid())
        return QByteArray(8, ' ');
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

QByteArray encodeBinaryInteger(qint64 value)
{
    QByteArray bytes(4, '\0');
    // The value is narrowed to 32 bits first; 5 becomes 80 00 00 05.
    qToBigEndian<quint32>(static_cast<quint32>(static_cast<qint32>(value)) ^ 0x80000000u, bytes.data());
    return bytes;
}

QByteArray encodeMemoPointer(quint32 block, int length)
{
    if (length == 4) {
        QByteArray bytes(4, '\0');
        qToLittleEndian<quint32>(block, bytes.data());
        return bytes;
    }
    // Block 0 means no memo and is written as all blanks; block 17 in a 10-byte field becomes
    // eight blanks then "17".
    if (block == 0)
        return QByteArray(length, ' ');
    const QByteArray digits = QByteArray::number(block);
    return QByteArray(length - digits.size(), ' ') + digits;
}

} // namespace dbf::codec
