/*
 * Defines the card register's record layout and converts between CardRecord values and its
 * fixed-width records. kFields gives the stored order. fields() turns it into field definitions
 * with offsets. requireRegisterFields checks an opened table against it and accepts either all
 * twenty fields or the older nineteen without OUTCOME. encodeRecord fills a space-padded record
 * field by field for the present layout. RecordDecoder reads records back and throws PlatformError
 * through damaged() for a kind, verification, outcome or number the register cannot have written.
 * The text arrays map enum values to stored texts in both directions by position.
 */
#include "register/CardRegisterTable.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/FieldCodec.h"

#include <QFileInfo>

#include <array>

namespace cardregister {

namespace {

using dbf::FieldType;

// The fields in stored order; Column names each one's place.
enum Column {
    Date,
    Clock,
    Kind,
    SysCode,
    CardNr,
    CardIndex,
    Holder,
    Surname,
    Name,
    Group,
    Rights,
    ReaderId,
    Reader,
    RelayTime,
    Flags,
    Mode,
    Role,
    Verified,
    CodeRead,
    Outcome, // not kept by registers made before records carried their outcome
    // ColumnCount is 20, the number of fields in the present layout, and it sizes kFields.
    ColumnCount
};

// A register made before records carried their outcome: every field but the last.
constexpr int kOlderColumnCount = Outcome;

// Names as wide as the users and groups tables keep them.
constexpr int kNameWidth = 40;

// One field as the register stores it. requireRegisterFields compares the name case-insensitively,
// and the type and length exactly, against the table's header.
struct FieldShape {
    const char *name;
    FieldType type;
    int length;
};

// Must list the fields in the order of Column: encodeRecord and decode index the header's fields
// by Column, and requireRegisterFields compares them by position.
constexpr std::array<FieldShape, ColumnCount> kFields{{
    {"DATE", FieldType::Date, 8},
    {"CLOCK", FieldType::Character, 8}, // HH:MM:SS
    {"KIND", FieldType::Character, 15},
    {"SYS_CODE", FieldType::Numeric, 7},
    {"CARD_NR", FieldType::Numeric, 5},
    {"CARD_INDEX", FieldType::Numeric, 2},
    {"HOLDER", FieldType::Numeric, 5},
    {"SURNAME", FieldType::Character, kNameWidth},
    {"NAME", FieldType::Character, kNameWidth},
    {"GROUP", FieldType::Character, kNameWidth},
    {"RIGHTS", FieldType::Character, 24}, // the twelve rights bytes in hex
    {"ID_CZYT", FieldType::Numeric, 3},
    {"READER", FieldType::Character, kNameWidth},
    {"TIME", FieldType::Numeric, 3},
    {"FLAGS", FieldType::Numeric, 3},
    {"MODE", FieldType::Character, 20},
    {"ROLE", FieldType::Character, 13},
    {"VERIFIED", FieldType::Character, 10},
    {"CODE_READ", FieldType::Character, 20},
    {"OUTCOME", FieldType::Character, 15},
}};

// Each array is indexed by the enum value. kindText and encodeRecord look texts up by value, and
// decode turns the position it finds back into the enum, so the order here fixes the mapping.
constexpr std::array<const char *, 4> kKindTexts{"User card", "Duplicate", "Withdrawal card", "Reader card"};
// The first text is empty, so a blank VERIFIED field reads as the first Verification value.
constexpr std::array<const char *, 4> kVerificationTexts{"", "Verified", "No answer", "Other code"};
constexpr std::array<const char *, 4> kOutcomeTexts{"Written", "Failed", "Being written", "Unknown outcome"};

// Every refusal of a table goes through here as a PlatformError that names the file.
[[noreturn]] void damaged(const QString &fileName, const QString &what)
{
    throw PlatformError(QStringLiteral("%1 is damaged: %2.").arg(fileName, what));
}

QString describe(const FieldShape &shape)
{
    // Gives the shape the register expects, as name, type character and length, for the mismatch
    // message of requireRegisterFields.
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromLatin1(shape.name), QString(QLatin1Char(char(shape.type))))
        .arg(shape.length);
}

QString describe(const dbf::FieldDef &field)
{
    // The same form for the field found in the file, so the two sides of the message read alike.
    return QStringLiteral("%1 %2 %3")
        .arg(field.name, QString(QLatin1Char(char(field.type))))
        .arg(field.length);
}

void put(QByteArray &record, const dbf::FieldDef &field, const QByteArray &bytes)
{
    // Copies at most the field's length, so longer bytes are cut at the field's width, and shorter
    // ones leave the record's space filling after them.
    memcpy(record.data() + field.offset, bytes.constData(),
           size_t(qMin<qsizetype>(bytes.size(), field.length)));
}

void putText(QByteArray &record, const dbf::FieldDef &field, const QString &text,
             const dbf::CodePage &codePage)
{
    // Cuts by characters first; an encoding that takes more than one byte per character is cut
    // again to the field's width by put.
    QString fitting = text.left(field.length);
    for (QChar &c : fitting) {
        // Each character is tried alone and replaced by '?' when the code page cannot hold it, so
        // the card's text is still written rather than dropped.
        if (!codePage.firstUnencodable(QString(c)).isNull())
            c = QLatin1Char('?');
    }
    // A failed encode gives an empty array, which copies nothing and leaves the field as spaces.
    put(record, field, codePage.encode(fitting).value_or(QByteArray()));
}

void putNumber(QByteArray &record, const dbf::FieldDef &field, qint64 value)
{
    const dbf::codec::Encoded encoded = dbf::codec::encodeInteger(value, field);
    // When encodeInteger reports an error, the field is filled with '*' instead, for example five
    // asterisks in the 5-wide CARD_NR, so the record is still written.
    put(record, field, encoded.error.isEmpty() ? encoded.bytes : QByteArray(field.length, '*'));
}

QByteArrayView bytesOf(const char *record, const dbf::FieldDef &field)
{
    return QByteArrayView(record + field.offset, field.length);
}

QByteArrayView withoutTrailingPadding(QByteArrayView raw)
{
    qsizetype end = raw.size();
    // Strips spaces and NUL bytes from the end only; leading ones stay, so a stored text must
    // start at the field's first byte to match.
    while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
        --end;
    return raw.first(end);
}

// The place of a stored text among the texts a field can hold; -1 when it is none of them.
template<size_t N> int textIndex(QByteArrayView raw, const std::array<const char *, N> &texts)
{
    // For example, VERIFIED holding "Verified" followed by spaces compares equal to "Verified" and
    // gives 1, and an all-blank field gives 0 by matching the empty text.
    const QByteArrayView stored = withoutTrailingPadding(raw);
    for (size_t i = 0; i < N; ++i) {
        if (stored == QByteArrayView(texts[i]))
            return int(i);
    }
    return -1;
}

// Digits read by hand: the date and time of every record of a large register are read at once.
int digitsAt(QByteArrayView raw, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        // A non-digit gives -1, which is out of range as a month, day, hour, minute or second, so
        // the QDate or QTime built from it is invalid rather than an error.
        if (raw[i] < '0' || raw[i] > '9')
            return -1;
        // For example, digitsAt on "12:34:56" from 3 for 2 reads '3' and then '4': 0*10+3 = 3,
        // then 3*10+4 = 34.
        value = value * 10 + (raw[i] - '0');
    }
    return value;
}

QDate dateOf(QByteArrayView raw) // yyyyMMdd
{
    // yyyy sits at 0, MM at 4 and dd at 6 of the 8-byte DATE field.
    return QDate(digitsAt(raw, 0, 4), digitsAt(raw, 4, 2), digitsAt(raw, 6, 2));
}

QTime timeOf(QByteArrayView raw) // HH:MM:SS
{
    // The separators must sit at 2 and 5 as encodeRecord writes them; otherwise the time is
    // invalid and localDateTime keeps it that way.
    if (raw[2] != ':' || raw[5] != ':')
        return {};
    return QTime(digitsAt(raw, 0, 2), digitsAt(raw, 3, 2), digitsAt(raw, 6, 2));
}

} // namespace

QList<dbf::FieldDef> fields()
{
    QList<dbf::FieldDef> list;
    // Starts at 1 because byte 0 of each dBASE record is the deletion flag. For example, DATE gets
    // offset 1, CLOCK gets 9 (1+8) and KIND gets 17 (9+8).
    int offset = 1;
    for (const FieldShape &shape : kFields) {
        list.append(dbf::FieldDef{QString::fromLatin1(shape.name), shape.type, shape.length, 0, offset});
        offset += shape.length;
    }
    return list;
}

QString kindText(CardKind kind)
{
    // size_t(kind) indexes kKindTexts directly, so kind must be one of its four values; the same
    // holds for the two functions below.
    return QString::fromLatin1(kKindTexts[size_t(kind)]);
}

QString verificationText(Verification verification)
{
    return QString::fromLatin1(kVerificationTexts[size_t(verification)]);
}

QString outcomeText(CardOutcome outcome)
{
    return QString::fromLatin1(kOutcomeTexts[size_t(outcome)]);
}

CardOutcome outcomeOfOlderRecord(Verification verification)
{
    // Only the two verifications that show a bad write count as failed; every other verification
    // counts as written.
    return verification == Verification::NoAnswer || verification == Verification::OtherCode
               ? CardOutcome::Failed
               : CardOutcome::Written;
}

bool isOlderLayout(const dbf::DbfHeader &header)
{
    // Decided by the field count alone, 19 against 20; requireRegisterFields checks the fields
    // themselves.
    return header.fields.size() == kOlderColumnCount;
}

bool notMadeYet(const QString &path)
{
    const QFileInfo info(path);
    // A directory at path exists but is not a file, so it is not taken as a missing register; an
    // existing empty file is.
    return !info.exists() || (info.isFile() && info.size() == 0);
}

void openChecked(dbf::DbfFile &file, dbf::DbfFile::Mode mode, const QString &fileName)
{
    file.open(mode);
    // Only Error-level findings refuse the file; findings of lower levels are let through.
    for (const dbf::Finding &finding : file.findings()) {
        if (finding.level == dbf::Finding::Level::Error)
            throw PlatformError(QStringLiteral("%1 is damaged: %2.").arg(fileName, finding.text));
    }
    // Runs after open, so the header it checks is the one just read.
    requireRegisterFields(file.header(), fileName);
}

void requireRegisterFields(const dbf::DbfHeader &header, const QString &fileName)
{
    // Either count passes here. The loop then checks each field against kFields by position, so a
    // 19-field table must match the first 19 shapes.
    if (header.fields.size() != ColumnCount && !isOlderLayout(header))
        damaged(fileName, QStringLiteral("it has %1 fields where the card register keeps %2")
                              .arg(header.fields.size())
                              .arg(int(ColumnCount)));
    for (int i = 0; i < header.fields.size(); ++i) {
        const dbf::FieldDef &field = header.fields[i];
        const FieldShape &shape = kFields[size_t(i)];
        // For example, a CARD_NR of length 6 is refused, and the message shows both the file's
        // description and the register's.
        if (field.name.compare(QLatin1String(shape.name), Qt::CaseInsensitive) != 0 ||
            field.type != shape.type || field.length != shape.length)
            damaged(fileName, QStringLiteral("field %1 is %2 where the card register keeps %3")
                                  .arg(i + 1)
                                  .arg(describe(field), describe(shape)));
    }
}

QByteArray encodeRecord(const CardRecord &card, const dbf::DbfHeader &header)
{
    // An older header has no OUTCOME field, so f[Outcome] below would index past its fields.
    Q_ASSERT(!isOlderLayout(header)); // CardRegister moves an older register to this layout first
    const QList<dbf::FieldDef> &f = header.fields;
    const dbf::CodePage codePage = header.codePage();
    // Filled with spaces, so byte 0 marks the record as not deleted and every field left unwritten
    // stays blank.
    QByteArray record(header.recordLength, ' ');
    put(record, f[Date], dbf::codec::encodeDate(card.when.date()));
    // Written as HH:mm:ss, the form timeOf reads back with colons at 2 and 5.
    put(record, f[Clock], card.when.time().toString(QStringLiteral("HH:mm:ss")).toLatin1());
    put(record, f[Kind], kKindTexts[size_t(card.kind)]);
    putNumber(record, f[SysCode], card.systemCode);
    putNumber(record, f[CardNr], card.cardNumber);
    putNumber(record, f[CardIndex], card.index);
    // A reader card fills only the reader fields and a holder card only the holder fields. The
    // others stay blank, and decode reads them as empty text or 0.
    if (card.kind == CardKind::ReaderCard) {
        putNumber(record, f[ReaderId], card.readerNumber);
        putText(record, f[Reader], card.readerName, codePage);
        putNumber(record, f[RelayTime], card.relayTime);
        putNumber(record, f[Flags], card.flags);
        putText(record, f[Mode], card.mode, codePage);
    } else {
        putNumber(record, f[Holder], card.holderNumber);
        putText(record, f[Surname], card.surname, codePage);
        putText(record, f[Name], card.name, codePage);
        // A withdrawal card keeps no group and no rights.
        if (card.kind != CardKind::Withdrawal) {
            putText(record, f[Group], card.group, codePage);
            // Upper-case hex with two characters per byte; decode turns it back with fromHex.
            put(record, f[Rights], card.rights.toHex().toUpper());
        }
    }
    putText(record, f[Role], card.role, codePage);
    put(record, f[Verified], kVerificationTexts[size_t(card.verification)]);
    putText(record, f[CodeRead], card.codeRead, codePage);
    // Written for every card, so records written here read back with their own outcome rather than
    // one derived from their verification.
    put(record, f[Outcome], kOutcomeTexts[size_t(card.outcome)]);
    return record;
}

// Keeps a reference to header, which must outlive the decoder; the code page is taken once here
// for all records.
RecordDecoder::RecordDecoder(const dbf::DbfHeader &header, QString fileName)
    : m_header(header), m_codePage(header.codePage()), m_fileName(std::move(fileName))
{}

QDateTime RecordDecoder::localDateTime(QDate date, QTime time)
{
    // Offsets are looked up only when the date changes, and m_offset is cleared before the new day
    // is tested.
    if (date != m_date) {
        m_date = date;
        const QDateTime start(date, QTime(0, 0));
        const QDateTime end(date, QTime(23, 59, 59));
        m_offset.reset();
        // A day whose midnight and 23:59:59 have different offsets, such as a daylight-saving
        // change, keeps no offset, and each of its times is built through the local time zone
        // instead.
        if (start.isValid() && end.isValid() && start.offsetFromUtc() == end.offsetFromUtc())
            m_offset = start.offsetFromUtc();
    }
    // An invalid time also goes the plain way, so a malformed CLOCK yields a QDateTime carrying
    // that invalid time.
    if (!m_offset || !time.isValid())
        return QDateTime(date, time);
    // With the day's single offset known, the time is built without another time-zone lookup.
    return QDateTime(date, time, Qt::OffsetFromUTC, *m_offset);
}

CardRecord RecordDecoder::decode(const char *record, int row)
{
    const QList<dbf::FieldDef> &f = m_header.fields;
    const dbf::CodePage &codePage = m_codePage;
    const QString &fileName = m_fileName;
    // Blank text fields give a null QString rather than decoded spaces.
    const auto text = [&](Column column) {
        const QByteArrayView raw = bytesOf(record, f[column]);
        return dbf::codec::isBlank(raw) ? QString() : dbf::codec::decodeCharacter(raw, codePage);
    };
    const auto number = [&](Column column) -> qint64 {
        const QByteArrayView raw = bytesOf(record, f[column]);
        // A blank number field is 0, since encodeRecord leaves the fields of the other card kind
        // blank.
        if (dbf::codec::isBlank(raw))
            return 0;
        const std::optional<qint64> value = dbf::codec::decodeWholeNumber(raw);
        // Anything else that is not a whole number refuses the file; the message names the row,
        // the trimmed bytes and the field.
        if (!value)
            damaged(fileName, QStringLiteral("record %1 has '%2' in %3, not a whole number")
                                  .arg(row)
                                  .arg(QString::fromLatin1(dbf::codec::trimmedAscii(raw)), f[column].name));
        return *value;
    };

    CardRecord card;
    const int kind = textIndex(bytesOf(record, f[Kind]), kKindTexts);
    // The kind is checked first, so an unknown one stops decoding before any other field is read.
    if (kind < 0)
        damaged(fileName, QStringLiteral("record %1 has the kind '%2', which the card register does not know")
                              .arg(row)
                              .arg(text(Kind)));
    card.kind = CardKind(kind);
    // The date and time are parsed by hand and then combined by localDateTime with the cached
    // offset.
    card.when = localDateTime(dateOf(bytesOf(record, f[Date])), timeOf(bytesOf(record, f[Clock])));
    card.systemCode = int32_t(number(SysCode));
    card.cardNumber = int32_t(number(CardNr));
    card.index = int(number(CardIndex));
    card.holderNumber = number(Holder);
    card.surname = text(Surname);
    card.name = text(Name);
    card.group = text(Group);
    // Blank rights trim to nothing and give an empty array.
    card.rights = QByteArray::fromHex(dbf::codec::trimmedAscii(bytesOf(record, f[Rights])));
    card.readerNumber = int(number(ReaderId));
    card.readerName = text(Reader);
    card.relayTime = int(number(RelayTime));
    card.flags = int(number(Flags));
    card.mode = text(Mode);
    card.role = text(Role);
    const int verification = textIndex(bytesOf(record, f[Verified]), kVerificationTexts);
    if (verification < 0)
        damaged(fileName,
                QStringLiteral("record %1 has the verification '%2', which the card register does not know")
                    .arg(row)
                    .arg(text(Verified)));
    card.verification = Verification(verification);
    card.codeRead = text(CodeRead);
    // Records from before outcomes were kept were written as completed: their outcome is what
    // their verification found. So are the older records of a register moved to this layout.
    const QByteArrayView outcome =
        f.size() > Outcome ? bytesOf(record, f[Outcome]) : QByteArrayView();
    if (dbf::codec::isBlank(outcome)) {
        card.outcome = outcomeOfOlderRecord(card.verification);
    } else {
        // A non-blank outcome must be one of the four texts, with trailing padding ignored; for
        // example, "Failed" padded to 15 gives 1.
        const int known = textIndex(outcome, kOutcomeTexts);
        if (known < 0)
            damaged(fileName,
                    QStringLiteral("record %1 has the outcome '%2', which the card register does not know")
                        .arg(row)
                        .arg(text(Outcome)));
        card.outcome = CardOutcome(known);
    }
    return card;
}

} // namespace cardregister
