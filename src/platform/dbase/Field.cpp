/*
 * Reads and writes one field of a table's current record through the table's private state. Reads
 * start at current(), which pairs the current record with the field definition. They take values
 * either from the raw field bytes through dbf::codec or from the store's decoded QVariant. Writes
 * start at writableDef(), which requires an open table in edit or insert mode, and turn the value
 * into bytes of the field's exact length. store() then copies those bytes into the edit buffer,
 * marks the table modified and notifies it; memo text goes to memoEdits instead. The setters hand
 * off to one another: setAsBoolean to setAsInteger, and setAsString to setAsInteger for whole
 * numbers.
 */
#include "platform/dbase/Field.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/FieldCodec.h"
#include "platform/dbase/TablePrivate.h"

#include <cmath>

using dbf::FieldType;

namespace {

bool isNumberType(FieldType type)
{
    return type == FieldType::Numeric || type == FieldType::Float;
}

bool isBinaryInteger(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::AutoIncrement;
}

// Case does not matter and blanks around the word are ignored, so " yes " is true and "0" false;
// anything else, like "maybe", gives nullopt.
std::optional<bool> parseBoolean(const QString &text)
{
    const QString word = text.trimmed().toUpper();
    if (word == QLatin1String("T") || word == QLatin1String("TRUE") || word == QLatin1String("Y") ||
        word == QLatin1String("YES") || word == QLatin1String("1"))
        return true;
    if (word == QLatin1String("F") || word == QLatin1String("FALSE") || word == QLatin1String("N") ||
        word == QLatin1String("NO") || word == QLatin1String("0"))
        return false;
    return std::nullopt;
}

[[noreturn]] void notAnInteger(const QString &text)
{
    throw PlatformError(QStringLiteral("'%1' is not a valid integer value.").arg(text));
}

} // namespace

QString Field::name() const
{
    return m_table->fieldDef(m_position).name;
}

dbf::FieldType Field::type() const
{
    return m_table->fieldDef(m_position).type;
}

// ---- reading -------------------------------------------------------------------------------

Field::Current Field::current() const
{
    const dbf::FieldDef &def = m_table->fieldDef(m_position);
    return {m_table->d->currentRecord(), def};
}

bool Field::isNull() const
{
    const Current cur = current();
    // With no current record every field reads as null.
    if (!cur.record)
        return true;
    // A memo counts as null when its text is empty; other types when the store yields no valid
    // QVariant.
    if (cur.def.type == FieldType::Memo)
        return m_table->d->memoAt(cur.record, m_position).isEmpty();
    return !m_table->d->store.value(cur.record, m_position).isValid();
}

QString Field::asString() const
{
    Table::Private *d = m_table->d.get();
    const Current cur = current();
    if (!cur.record)
        return {};
    switch (cur.def.type) {
    case FieldType::Character:
        // Trailing blanks and NULs are dropped, leading ones kept.
        return dbf::codec::decodeCharacter(dbf::TableStore::fieldBytes(cur.record, cur.def),
                                           d->store.codePage());
    case FieldType::Memo:
        return d->memoAt(cur.record, m_position);
    case FieldType::Numeric:
    case FieldType::Float:
        // Padding is dropped on both sides and the digits come back as stored, e.g. "  12.50"
        // gives "12.50".
        return QString::fromLatin1(
            dbf::codec::trimmedAscii(dbf::TableStore::fieldBytes(cur.record, cur.def)));
    case FieldType::Logical: {
        const std::optional<bool> flag =
            dbf::codec::decodeLogical(dbf::TableStore::fieldBytes(cur.record, cur.def));
        // A logical that is neither T/t/Y/y nor F/f/N/n, such as a blank or '?', reads as empty
        // text.
        return flag ? (*flag ? QStringLiteral("True") : QStringLiteral("False")) : QString();
    }
    case FieldType::Date: {
        const QVariant value = d->store.value(cur.record, m_position);
        // A valid date is shown as ISO text, e.g. "2024-03-05"; any other value the store yields
        // is shown by its own text.
        return value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString();
    }
    case FieldType::General: {
        const QVariant value = d->store.value(cur.record, m_position);
        // Only the presence of an OLE object is shown, not its contents.
        return value.isValid() ? QStringLiteral("(OLE object)") : QString();
    }
    case FieldType::Integer:
    case FieldType::AutoIncrement:
    case FieldType::Timestamp:
        return d->store.value(cur.record, m_position).toString();
    }
    return {};
}

qint64 Field::asInteger() const
{
    Table::Private *d = m_table->d.get();
    const Current cur = current();
    if (!cur.record)
        return 0;
    if (isNumberType(cur.def.type) || isBinaryInteger(cur.def.type)) {
        const QVariant value = d->store.value(cur.record, m_position);
        // An empty number reads as 0.
        if (!value.isValid())
            return 0;
        if (value.typeId() == QMetaType::LongLong)
            return value.toLongLong();
        if (value.typeId() == QMetaType::Double)
            return std::llround(value.toDouble());
        // A numeric value the store decoded as anything but a whole or floating number throws with
        // its text.
        notAnInteger(value.toString());
    }
    if (cur.def.type == FieldType::Logical)
        return asBoolean() ? 1 : 0;
    // Other types go through their text, so a Character field holding "12" gives 12, and "12a"
    // throws.
    const QString text = asString();
    if (text.trimmed().isEmpty())
        return 0;
    const std::optional<qint64> number = dbf::codec::parseInteger(text);
    if (!number)
        notAnInteger(text);
    return *number;
}

bool Field::asBoolean() const
{
    Table::Private *d = m_table->d.get();
    const Current cur = current();
    if (!cur.record)
        return false;
    if (cur.def.type == FieldType::Logical)
        return dbf::codec::decodeLogical(dbf::TableStore::fieldBytes(cur.record, cur.def)).value_or(false);
    if (isNumberType(cur.def.type) || isBinaryInteger(cur.def.type))
        return d->store.value(cur.record, m_position).toDouble() != 0;
    const QString text = asString();
    if (text.trimmed().isEmpty())
        return false;
    // Text such as "T" or "no" in a Character field is accepted; other nonblank text throws.
    const std::optional<bool> flag = parseBoolean(text);
    if (!flag)
        throw PlatformError(QStringLiteral("'%1' is not a valid boolean value.").arg(text));
    return *flag;
}

// ---- writing -------------------------------------------------------------------------------

namespace {

// The message gives the table name, the field name, then the reason.
[[noreturn]] void refuse(const Table *table, const dbf::FieldDef &def, const QString &what)
{
    throw PlatformError(QStringLiteral("%1, field %2: %3.").arg(table->tableName(), def.name, what));
}

} // namespace

void Field::store(const QByteArray &bytes)
{
    Table::Private *d = m_table->d.get();
    const dbf::FieldDef &def = m_table->fieldDef(m_position);
    if (bytes.size() != def.length) // guarded against by the header check; never write past the field
        refuse(m_table, def,
               QStringLiteral("the value does not match the field's length %1").arg(def.length));
    // Writing the bytes already there returns early, so the table is neither marked modified nor
    // notified.
    if (QByteArrayView(d->buffer.constData() + def.offset, def.length) == QByteArrayView(bytes))
        return;
    memcpy(d->buffer.data() + def.offset, bytes.constData(), def.length);
    d->modified = true;
    m_table->notifyData();
}

const dbf::FieldDef &Field::writableDef() const
{
    // The table must be open before its edit state is looked at.
    m_table->requireOpen();
    const dbf::FieldDef &def = m_table->fieldDef(m_position);
    if (!m_table->d->editing())
        throw PlatformError(
            QStringLiteral("%1: the table is not in edit or insert mode; field %2 cannot be set.")
                .arg(m_table->tableName(), def.name));
    return def;
}

void Field::setAsInteger(qint64 value)
{
    const dbf::FieldDef &def = writableDef();
    switch (def.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        // With decimals the integer is written in fixed-point form, e.g. 7 in an N6.2 field
        // becomes "  7.00".
        const dbf::codec::Encoded encoded = dbf::codec::encodeInteger(value, def);
        if (!encoded.error.isEmpty())
            refuse(m_table, def, encoded.error);
        store(encoded.bytes);
        return;
    }
    case FieldType::Integer:
    case FieldType::AutoIncrement:
        // INT32_MIN is left out because its encoding, with the sign bit flipped, is all zero
        // bytes, which decodeBinaryInteger reads as an empty field.
        if (value < INT32_MIN + 1 || value > INT32_MAX)
            refuse(m_table, def,
                   QStringLiteral("the value %1 does not fit a 32-bit integer field").arg(value));
        store(dbf::codec::encodeBinaryInteger(value));
        return;
    case FieldType::Logical:
        store(dbf::codec::encodeLogical(value != 0));
        return;
    default:
        // Other types receive the decimal digits as text, so a Date field given 20240305 reads it
        // as yyyyMMdd.
        setAsString(QString::number(value));
    }
}

void Field::setAsBoolean(bool value)
{
    const dbf::FieldDef &def = writableDef();
    switch (def.type) {
    case FieldType::Logical:
        store(dbf::codec::encodeLogical(value));
        return;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::AutoIncrement:
        setAsInteger(value ? 1 : 0);
        return;
    default:
        // Character and Memo fields receive "T" or "F" as text; General and Timestamp fields are
        // refused by setAsString.
        setAsString(value ? QStringLiteral("T") : QStringLiteral("F"));
    }
}

void Field::setAsString(const QString &value)
{
    Table::Private *d = m_table->d.get();
    const dbf::FieldDef &def = writableDef();
    // Text of only blanks clears the field, in each type's own empty form below.
    const bool empty = value.trimmed().isEmpty();
    switch (def.type) {
    case FieldType::Character: {
        const dbf::codec::Encoded encoded =
            dbf::codec::encodeCharacter(value, def.length, d->store.codePage());
        if (!encoded.error.isEmpty())
            refuse(m_table, def, encoded.error);
        store(encoded.bytes);
        return;
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        // Blanks are the empty form of number and date fields; integer fields use zero bytes,
        // which decodeBinaryInteger reads as empty, and logicals one blank.
        if (empty) {
            store(QByteArray(def.length, ' '));
            return;
        }
        // With no decimals the text must be a whole number, so "3.5" in an N5 field throws as not
        // an integer.
        if (def.decimals == 0) {
            const std::optional<qint64> number = dbf::codec::parseInteger(value);
            if (!number)
                notAnInteger(value);
            setAsInteger(*number);
            return;
        }
        const std::optional<double> number = dbf::codec::parseDecimal(value);
        if (!number)
            throw PlatformError(QStringLiteral("'%1' is not a valid floating point value.").arg(value));
        // The value is rounded to the field's decimals, e.g. "3.14159" in an N6.2 field stores "
        // 3.14".
        const dbf::codec::Encoded encoded = dbf::codec::encodeDecimal(*number, def);
        if (!encoded.error.isEmpty())
            refuse(m_table, def, encoded.error);
        store(encoded.bytes);
        return;
    }
    case FieldType::Integer:
    case FieldType::AutoIncrement: {
        if (empty) {
            store(QByteArray(def.length, '\0'));
            return;
        }
        const std::optional<qint64> number = dbf::codec::parseInteger(value);
        if (!number)
            notAnInteger(value);
        setAsInteger(*number);
        return;
    }
    case FieldType::Logical: {
        if (empty) {
            store(dbf::codec::encodeLogical(std::nullopt));
            return;
        }
        const std::optional<bool> flag = parseBoolean(value);
        if (!flag)
            throw PlatformError(QStringLiteral("'%1' is not a valid boolean value.").arg(value));
        store(dbf::codec::encodeLogical(*flag));
        return;
    }
    case FieldType::Date: {
        if (empty) {
            store(QByteArray(def.length, ' '));
            return;
        }
        // Both "2024-03-05" and "20240305" are accepted.
        QDate date = QDate::fromString(value.trimmed(), Qt::ISODate);
        if (!date.isValid())
            date = QDate::fromString(value.trimmed(), QStringLiteral("yyyyMMdd"));
        // Years outside 1..9999 are refused so the stored yyyyMMdd text keeps four year digits.
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            throw PlatformError(QStringLiteral("'%1' is not a valid date.").arg(value));
        store(dbf::codec::encodeDate(date));
        return;
    }
    case FieldType::Memo: {
        // The code page is checked first, so text it cannot hold leaves the memo unchanged.
        const QString problem = d->store.memoEncodingError(value);
        if (!problem.isEmpty())
            refuse(m_table, def, problem);
        bool unchanged = false;
        try {
            // Compared with the memo the edit buffer refers to; equal text returns without marking
            // a change.
            unchanged = d->memoAt(d->buffer.constData(), m_position) == value;
        } catch (const PlatformError &) {
            // The memo it holds cannot be read (damaged or cut off): the new text replaces it.
        }
        if (unchanged)
            return;
        // The new text waits in memoEdits under the field's position rather than in the buffer.
        d->memoEdits.insert(m_position, value);
        d->modified = true;
        m_table->notifyData();
        return;
    }
    case FieldType::General:
    case FieldType::Timestamp:
        refuse(m_table, def, QStringLiteral("this field type cannot be set as text"));
    }
}
