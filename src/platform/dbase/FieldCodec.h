#pragma once

#include "platform/dbase/CodePage.h"
#include "platform/dbase/DbfTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// Conversions between the bytes of one field in a record and its value. Decoding never throws;
// encoding returns the error text (naming nothing: the caller adds field and table) or the bytes.
namespace dbf::codec {

bool isBlank(QByteArrayView raw); // only blanks or NUL bytes

QString decodeCharacter(QByteArrayView raw, const CodePage &codePage); // trailing blanks removed
QByteArray trimmedAscii(QByteArrayView raw);                           // numbers, dates, pointers
std::optional<bool> decodeLogical(QByteArrayView raw);                 // nothing when unset
std::optional<qint64> decodeBinaryInteger(QByteArrayView raw);         // level 7 I and +
std::optional<double> decodeTimestamp(QByteArrayView raw);             // level 7 @: ms since 1 Jan 4713 BC
// A memo pointer: block number, 0 when empty; nothing when the bytes are not a number.
std::optional<quint32> decodeMemoPointer(QByteArrayView raw);
// Blank-padded whole number as numeric fields store it; nothing when blank or anything else.
std::optional<qint64> decodeWholeNumber(QByteArrayView raw);

// A text as a character field keeps it: without its trailing blanks.
QString withoutTrailingBlanks(const QString &text);
// The bytes between the blanks and NULs that pad a stored field on either side.
QByteArrayView withoutPadding(QByteArrayView raw);

// Integer text (optional sign, digits, surrounding blanks) as a number; nothing when not one.
std::optional<qint64> parseInteger(const QString &text);
std::optional<double> parseDecimal(const QString &text);

struct Encoded {
    QByteArray bytes;
    QString error; // empty on success
};

Encoded encodeCharacter(const QString &text, int length, const CodePage &codePage);
Encoded encodeInteger(qint64 value, const FieldDef &field);
Encoded encodeDecimal(double value, const FieldDef &field);
QByteArray encodeLogical(std::optional<bool> value);
QByteArray encodeDate(QDate date);
QByteArray encodeBinaryInteger(qint64 value);
QByteArray encodeMemoPointer(quint32 block, int length);

} // namespace dbf::codec
