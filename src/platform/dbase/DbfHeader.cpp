/*
 * Reads and writes the fixed header of dBASE III, IV and level 7 table files. parse accepts six
 * version bytes and gives FoxPro tables their own message. It then reads the little-endian counts
 * and sizes and walks the field descriptors from the end of the fixed part up to the 0D mark,
 * decoding each name through the header's code page and giving each field a running record offset.
 * serialize builds a III/IV header for a new table from the fields list. Every damage found goes
 * through damaged(), which throws PlatformError naming the file.
 */
#include "platform/dbase/DbfHeader.h"

#include "platform/base/PlatformError.h"

#include <QtEndian>

namespace dbf {

namespace {

// The letters accepted here are exactly the FieldType values, so parse casts a type byte to
// FieldType only after this check passes.
bool isKnownType(char type)
{
    switch (type) {
    case 'C':
    case 'N':
    case 'F':
    case 'L':
    case 'D':
    case 'M':
    case 'I':
    case '+':
    case '@':
    case 'G':
        return true;
    default:
        return false;
    }
}

// The one length a field of this type can have; 0 when the length is free.
int fixedLength(FieldType type)
{
    switch (type) {
    case FieldType::Logical:
        return 1;
    case FieldType::Date:
    case FieldType::Timestamp:
        return 8;
    case FieldType::Integer:
    case FieldType::AutoIncrement:
        return 4;
    case FieldType::Memo:
    case FieldType::General:
        return 10; // or 4, a binary block number
    default:
        return 0;
    }
}

// Marked noreturn so the checks in parse can call it in place of a throw and go on as if the
// condition held.
[[noreturn]] void damaged(const QString &fileName, const QString &what)
{
    throw PlatformError(QStringLiteral("%1 is damaged: %2.").arg(fileName, what));
}

// Only the two hex digits are upper-cased, e.g. 0x8b gives "0x8B" and 5 gives "0x05".
QString hexByte(uint8_t byte)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Any version byte other than the three listed gives None, so 0x03 and 0x04 tables have no memo
// file.
MemoKind DbfHeader::memoKind() const
{
    switch (version) {
    case 0x83:
        return MemoKind::Dbase3;
    case 0x8B:
    case 0x8C:
        return MemoKind::Dbase4;
    default:
        return MemoKind::None;
    }
}

// Stored years below 80 count from 2000 and the rest from 1900: 24 gives 2024, 95 gives 1995, and
// 124, as dateAndCount writes for 2024, also gives 1900 + 124 = 2024. A stored month or day of 0
// yields an invalid QDate.
QDate DbfHeader::lastUpdate() const
{
    const int year = updateYear < 80 ? 2000 + updateYear : 1900 + updateYear;
    return QDate(year, updateMonth, updateDay);
}

QString DbfHeader::versionName() const
{
    switch (version) {
    case 0x03:
        return QStringLiteral("dBASE III without memo");
    case 0x83:
        return QStringLiteral("dBASE III with memo");
    case 0x8B:
        return QStringLiteral("dBASE IV with memo");
    case 0x84:
        return QStringLiteral("dBASE III or IV with memo (marker 0x84)");
    case 0x04:
        return QStringLiteral("dBASE level 7 without memo");
    case 0x8C:
        return QStringLiteral("dBASE level 7 with memo");
    default:
        return QStringLiteral("unknown");
    }
}

// A level 7 table with language driver byte 0 takes its code page from the driver name read at
// bytes 32..63, if it has one; every other table goes by the driver byte alone.
CodePage DbfHeader::codePage() const
{
    if (isLevel7() && languageDriver == 0 && !driverName.isEmpty())
        return CodePage::forDriverName(driverName);
    return CodePage::forDriver(languageDriver);
}

DbfHeader DbfHeader::parse(const QByteArray &bytes, const QString &fileName)
{
    // Every fixed offset read below lies within the first 32 bytes, so this check keeps those
    // reads inside bytes.
    if (bytes.size() < 32)
        damaged(fileName,
                QStringLiteral("the file is %1 bytes long, shorter than a table header").arg(bytes.size()));
    // Read as unsigned so bytes above 7F compare against 0x83, 0x8B and the like rather than as
    // negative chars.
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    DbfHeader header;
    header.version = data[0];
    switch (header.version) {
    case 0x03:
    case 0x83:
    case 0x84: // a dBASE III or IV table with memo under another marker, as some writers make it
    case 0x8B:
    case 0x04:
    case 0x8C:
        break;
    case 0x30:
    case 0x31:
    case 0x32:
        throw PlatformError(
            QStringLiteral("%1 is a Visual FoxPro table (version byte %2), a format this program "
                           "does not open.")
                .arg(fileName, hexByte(header.version)));
    case 0xF5:
    case 0xFB:
        throw PlatformError(
            QStringLiteral("%1 is a FoxPro table (version byte %2), a format this program does "
                           "not open.")
                .arg(fileName, hexByte(header.version)));
    default:
        throw PlatformError(
            QStringLiteral("%1 is not a dBASE table this program knows: unknown version byte %2 (it "
                           "reads 0x03, 0x83, 0x84 and 0x8B of dBASE III and IV, and 0x04 and 0x8C of "
                           "dBASE level 7).")
                .arg(fileName, hexByte(header.version)));
    }
    header.updateYear = data[1];
    header.updateMonth = data[2];
    header.updateDay = data[3];
    // Record count at bytes 4..7 and the two sizes at 8..9 and 10..11, all little-endian.
    header.recordCount = qFromLittleEndian<quint32>(data + 4);
    header.headerLength = qFromLittleEndian<quint16>(data + 8);
    header.recordLength = qFromLittleEndian<quint16>(data + 10);
    header.productionIndex = data[28];
    header.languageDriver = data[29];

    const bool level7 = header.isLevel7();
    // A level 7 header with two fields, for example, spans 68 + 2 × 48 + 1 = 165 bytes, the last
    // being the 0D mark.
    const int fixedPart = level7 ? 68 : 32;
    const int descriptorSize = level7 ? 48 : 32;
    // Room is needed for the fixed part plus at least the 0D mark.
    if (header.headerLength < fixedPart + 1)
        damaged(fileName, QStringLiteral("header length %1 is too small").arg(header.headerLength));
    // Together with the loop reading only below headerLength, this keeps every descriptor read
    // inside bytes.
    if (header.headerLength > bytes.size())
        damaged(fileName, QStringLiteral("header length %1 runs past the end of the file (%2 bytes)")
                              .arg(header.headerLength)
                              .arg(bytes.size()));
    // Byte 0 of each record is the deletion flag, so a record must be at least 1 byte long.
    if (header.recordLength < 1)
        damaged(fileName, QStringLiteral("record length is 0"));
    if (level7) {
        const QByteArray name = bytes.mid(32, 32);
        header.driverName = name.left(name.indexOf('\0') < 0 ? name.size() : name.indexOf('\0'));
    }

    // Taken after driverName is set, since a level 7 code page may depend on it.
    const CodePage codePage = header.codePage();
    int offset = 1;
    int position = fixedPart;
    bool terminated = false;
    while (position < header.headerLength) {
        // Checked before the size test below, so a 0D in the last header byte still ends the list.
        if (data[position] == 0x0D) {
            terminated = true;
            break;
        }
        // A descriptor cut off by the header end stops the walk without the end mark, which the
        // check after the loop reports as damage.
        if (position + descriptorSize > header.headerLength)
            break;
        const uchar *descriptor = data + position;
        // The name area is 11 or 32 bytes; the type byte follows it at 11 or 32, and length and
        // decimals sit at 16/17 or 33/34.
        const int nameLength = level7 ? 32 : 11;
        int nameEnd = 0;
        while (nameEnd < nameLength && descriptor[nameEnd] != 0)
            ++nameEnd;
        FieldDef field;
        field.name = codePage.decode(QByteArrayView(descriptor, nameEnd)).trimmed();
        const char type = static_cast<char>(descriptor[level7 ? 32 : 11]);
        field.length = descriptor[level7 ? 33 : 16];
        field.decimals = descriptor[level7 ? 34 : 17];
        const int number = int(header.fields.size()) + 1;
        if (!isKnownType(type))
            damaged(fileName,
                    QStringLiteral("field %1 (%2) has the unknown type '%3'")
                        .arg(number)
                        .arg(field.name, QString(QLatin1Char(type >= 32 && type < 127 ? type : '?'))));
        field.type = static_cast<FieldType>(type);
        if (field.name.isEmpty())
            damaged(fileName, QStringLiteral("field %1 has no name").arg(number));
        if (field.length == 0)
            damaged(fileName, QStringLiteral("field %1 (%2) has length 0").arg(number).arg(field.name));
        const int expected = fixedLength(field.type);
        // Types with one fixed length must match it, except that Memo and General also accept 4, a
        // binary block number; a Logical field of length 2, say, is refused as "length 2 instead
        // of 1".
        if (expected > 0 && field.length != expected &&
            !((field.type == FieldType::Memo || field.type == FieldType::General) && field.length == 4))
            damaged(fileName, QStringLiteral("field %1 (%2) of type %3 has length %4 instead of %5")
                                  .arg(number)
                                  .arg(field.name, QString(QLatin1Char(type)))
                                  .arg(field.length)
                                  .arg(expected));
        field.offset = offset;
        // Fields C10 then N5 get offsets 1 and 11 and leave offset at 16, so recordLength must be
        // at least 16.
        offset += field.length;
        if (offset > header.recordLength)
            damaged(fileName, QStringLiteral("field %1 (%2) ends at byte %3, past the record length %4")
                                  .arg(number)
                                  .arg(field.name)
                                  .arg(offset)
                                  .arg(header.recordLength));
        header.fields.append(field);
        position += descriptorSize;
    }
    // The loop also ends when position reaches headerLength without a 0D, which is damage too.
    if (!terminated)
        damaged(fileName, QStringLiteral("the field list has no end mark (0D) within the header"));
    if (header.fields.isEmpty())
        damaged(fileName, QStringLiteral("the table has no fields"));
    return header;
}

QByteArray DbfHeader::serialize() const
{
    Q_ASSERT(!isLevel7());
    // One 32-byte descriptor per field sits between the fixed part and the 0D mark: three fields
    // give 32 + 96 + 1 = 129 bytes, also written as the header length.
    const int length = 32 + 32 * int(fields.size()) + 1;
    QByteArray bytes(length, '\0');
    auto *data = reinterpret_cast<uchar *>(bytes.data());
    data[0] = version;
    data[1] = static_cast<uchar>(updateYear);
    data[2] = static_cast<uchar>(updateMonth);
    data[3] = static_cast<uchar>(updateDay);
    qToLittleEndian<quint32>(recordCount, data + 4);
    qToLittleEndian<quint16>(static_cast<quint16>(length), data + 8);
    // The record length is recomputed from the fields, starting at 1 for the deletion flag, rather
    // than taken from the recordLength member.
    int recordLength = 1;
    for (const FieldDef &field : fields)
        recordLength += field.length;
    qToLittleEndian<quint16>(static_cast<quint16>(recordLength), data + 10);
    data[28] = productionIndex;
    data[29] = languageDriver;
    const CodePage codePage = this->codePage();
    int position = 32;
    int offset = 1;
    for (const FieldDef &field : fields) {
        // A name the code page cannot encode falls back to Latin-1; cutting to 10 bytes keeps byte
        // 10 of the 11-byte name area NUL, which parse takes as the name's end.
        const QByteArray name = codePage.encode(field.name).value_or(field.name.toLatin1()).left(10);
        memcpy(data + position, name.constData(), name.size());
        data[position + 11] = static_cast<uchar>(field.type);
        data[position + 16] = static_cast<uchar>(field.length);
        data[position + 17] = static_cast<uchar>(field.decimals);
        offset += field.length;
        position += 32;
    }
    data[position] = 0x0D;
    return bytes;
}

// The year is stored as years since 1900, so 2024 becomes 124, which lastUpdate reads back as
// 2024; the count follows little-endian in the last four bytes, matching file bytes 4..7.
QByteArray DbfHeader::dateAndCount(QDate date, quint32 count)
{
    QByteArray bytes(7, '\0');
    auto *data = reinterpret_cast<uchar *>(bytes.data());
    data[0] = static_cast<uchar>(date.year() - 1900);
    data[1] = static_cast<uchar>(date.month());
    data[2] = static_cast<uchar>(date.day());
    qToLittleEndian<quint32>(count, data + 3);
    return bytes;
}

} // namespace dbf
