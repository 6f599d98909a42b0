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

// Blanks and NUL bytes around the value, as numbers and dates are padded.
QByteArrayView unpadded(QByteArrayView raw)
{
    qsizetype begin = 0;
    qsizetype end = raw.size();
    while (begin < end && (raw[begin] == ' ' || raw[begin] == '\0'))
        ++begin;
    while (end > begin && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
        --end;
    return raw.sliced(begin, end - begin);
}

// An optional minus, digits, and optionally a point with more digits.
bool isPlainDecimal(QByteArrayView text)
{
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
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char single = char(byte);
        const QByteArray utf8 = store.codePage().decode(QByteArrayView(&single, 1)).toUtf8();
        Utf8Of &entry = m_upper[byte - 0x80];
        entry.length = quint8(qMin<qsizetype>(utf8.size(), 3));
        std::memcpy(entry.bytes, utf8.constData(), entry.length);
    }
}

void FieldToCsv::appendText(QByteArray &line, QByteArrayView raw) const
{
    if (m_utf8) {
        csv::appendField(line, QString::fromUtf8(raw).toUtf8());
        return;
    }
    m_scratch.resize(raw.size() * 3);
    char *out = m_scratch.data();
    for (const char c : raw) {
        const auto byte = static_cast<quint8>(c);
        if (byte < 0x80) {
            *out++ = c;
        } else {
            const Utf8Of &entry = m_upper[byte - 0x80];
            std::memcpy(out, entry.bytes, entry.length);
            out += entry.length;
        }
    }
    csv::appendField(line, QByteArrayView(m_scratch.constData(), out - m_scratch.constData()));
}

void FieldToCsv::appendNumber(QByteArray &line, QByteArrayView raw) const
{
    const QByteArrayView text = unpadded(raw);
    if (text.isEmpty() || isPlainDecimal(text)) {
        line.append(text);
        return;
    }
    bool ok = false;
    const double number = text.toByteArray().toDouble(&ok);
    if (ok)
        line.append(QByteArray::number(number, 'f', QLocale::FloatingPointShortest));
    else
        csv::appendField(line, text);
}

void FieldToCsv::appendDate(QByteArray &line, QByteArrayView raw) const
{
    const QByteArrayView text = unpadded(raw);
    const QDate date = text.size() == 8 ? QDate::fromString(QLatin1StringView(text), u"yyyyMMdd") : QDate();
    if (!date.isValid()) {
        csv::appendField(line, text);
        return;
    }
    // yyyy-MM-dd out of the stored yyyyMMdd.
    line.append(text.first(4)).append('-').append(text.sliced(4, 2)).append('-').append(text.sliced(6, 2));
}

void FieldToCsv::append(QByteArray &line, const char *record, int position) const
{
    using dbf::FieldType;
    namespace codec = dbf::codec;
    const dbf::FieldDef &def = m_store.field(position);
    const QByteArrayView raw = dbf::TableStore::fieldBytes(record, def);
    switch (def.type) {
    case FieldType::Character: {
        qsizetype end = raw.size();
        while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
            --end;
        appendText(line, raw.first(end));
        return;
    }
    case FieldType::Numeric:
    case FieldType::Float:
        appendNumber(line, raw);
        return;
    case FieldType::Logical:
        if (const std::optional<bool> flag = codec::decodeLogical(raw))
            line.append(*flag ? 'T' : 'F');
        return;
    case FieldType::Date:
        appendDate(line, raw);
        return;
    case FieldType::Memo:
        if (const quint32 block = m_store.memoBlock(record, position))
            appendText(line, m_store.memoBytes(block, position));
        return;
    case FieldType::General:
        if (const quint32 block = m_store.memoBlock(record, position))
            line.append(m_store.memoBytes(block, position).toBase64());
        return;
    case FieldType::Integer:
    case FieldType::AutoIncrement:
        if (const std::optional<qint64> number = codec::decodeBinaryInteger(raw))
            line.append(QByteArray::number(*number));
        return;
    case FieldType::Timestamp: {
        const QVariant value = m_store.value(record, position);
        if (!value.isNull())
            line.append(value.toDateTime().toString(Qt::ISODate).toLatin1());
        return;
    }
    }
}

} // namespace exchange
