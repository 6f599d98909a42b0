/*
 * Builds JSON text into QByteArray buffers. appendJsonString writes UTF-16 text as quoted UTF-8:
 * it copies runs of plain ASCII in one go and escapes or encodes every other code unit on its own.
 * appendJsonValue picks the JSON form of a QVariant by its type and hands strings and integers to
 * those writers. jsonString and jsonValue wrap the append functions with a fresh buffer.
 */
#include "JsonText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <charconv>
#include <cmath>

namespace {

char hexDigit(unsigned value)
{
    return "0123456789abcdef"[value & 0xf];
}

void appendEscapedCodeUnit(QByteArray &out, char16_t unit)
{
    const char escaped[] = {'\\', 'u', hexDigit(unit >> 12), hexDigit(unit >> 8), hexDigit(unit >> 4),
                            hexDigit(unit)};
    out.append(escaped, sizeof escaped);
}

bool plainAscii(char16_t unit)
{
    // Units that can be copied as a single byte: 0x20 to 0x7F except the quote and the backslash.
    return unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\';
}

} // namespace

void appendJsonInteger(QByteArray &out, qint64 number)
{
    // 24 chars hold any qint64; the longest, -9223372036854775808, takes 20.
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, end.ptr - digits);
}

void appendJsonString(QByteArray &out, QStringView text)
{
    // Only a lower bound: escapes and multi-byte characters grow the buffer further.
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at < end) {
        const char16_t *const run = at;
        while (at < end && plainAscii(*at))
            ++at;
        if (at != run) {
            const qsizetype length = at - run;
            const qsizetype start = out.size();
            // The run is copied in one resize and a loop, not appended byte by byte.
            out.resize(start + length);
            char *into = out.data() + start;
            for (qsizetype i = 0; i < length; ++i)
                into[i] = char(run[i]);
        }
        if (at == end)
            break;
        const char16_t unit = *at++;
        if (unit < 0x80) {
            switch (unit) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\b': out += "\\b"; break;
            case u'\f': out += "\\f"; break;
            case u'\n': out += "\\n"; break;
            case u'\r': out += "\\r"; break;
            case u'\t': out += "\\t"; break;
            default: appendEscapedCodeUnit(out, unit); break;
            }
        } else if (unit < 0x800) {
            // Two-byte UTF-8, e.g. U+00E9 gives 0xC3 0xA9.
            out += char(0xc0 | (unit >> 6));
            out += char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && at < end && QChar::isLowSurrogate(*at)) {
            const char32_t point = QChar::surrogateToUcs4(unit, *at++);
            const char bytes[] = {char(0xf0 | (point >> 18)), char(0x80 | ((point >> 12) & 0x3f)),
                                  char(0x80 | ((point >> 6) & 0x3f)), char(0x80 | (point & 0x3f))};
            out.append(bytes, sizeof bytes);
        } else if (QChar::isSurrogate(unit)) {
            appendEscapedCodeUnit(out, unit);
        } else {
            const char bytes[] = {char(0xe0 | (unit >> 12)), char(0x80 | ((unit >> 6) & 0x3f)),
                                  char(0x80 | (unit & 0x3f))};
            out.append(bytes, sizeof bytes);
        }
    }
    out += '"';
}

QByteArray jsonString(QStringView text)
{
    QByteArray out;
    appendJsonString(out, text);
    return out;
}

void appendJsonValue(QByteArray &out, const QVariant &value)
{
    // An invalid or null variant gives null, whatever its type.
    if (!value.isValid() || value.isNull()) {
        out += "null";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QMetaType::LongLong:
        appendJsonInteger(out, value.toLongLong());
        return;
    case QMetaType::Double: {
        const double number = value.toDouble();
        // NaN and the infinities have no JSON form and give null; finite numbers use the shortest
        // text that reads back as the same double.
        out += std::isfinite(number) ? QByteArray::number(number, 'g', QLocale::FloatingPointShortest)
                                     : QByteArray("null");
        return;
    }
    case QMetaType::QDate:
        appendJsonString(out, value.toDate().toString(Qt::ISODate));
        return;
    case QMetaType::QDateTime:
        appendJsonString(out, value.toDateTime().toString(Qt::ISODateWithMs));
        return;
    case QMetaType::QByteArray:
        // Raw bytes go out as a base64 string.
        appendJsonString(out, QString::fromLatin1(value.toByteArray().toBase64()));
        return;
    case QMetaType::QString:
        // The type check above makes this cast valid, so the string is read straight from the
        // variant.
        appendJsonString(out, *static_cast<const QString *>(value.constData()));
        return;
    default:
        // Any other type, an int for instance, is written as its toString text in quotes.
        appendJsonString(out, value.toString());
        return;
    }
}

QByteArray jsonValue(const QVariant &value)
{
    QByteArray out;
    appendJsonValue(out, value);
    return out;
}
