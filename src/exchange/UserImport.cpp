/*
 * Reads a CSV file of users, checks every row against the users table and the group names, and
 * appends the rows once none has an error. A file is opened, checked for size and type, and
 * scanned once to choose UTF-8 or Windows-1250 for the whole file. RowReader then streams the
 * records: it maps the header's columns, builds each ImportRow, numbers it with NewUserNumbers and
 * passes it to RowChecker. Its finish() returns the summary. importUsers appends the rows of a
 * held preview. importUsersFromFile reads the file again and throws if anything differs from the
 * earlier check.
 */
#include "exchange/UserImport.h"

#include "platform/base/PlatformError.h"
#include "platform/csv/CsvReader.h"
#include "platform/csv/CsvRecordStream.h"
#include "platform/dbase/CodePage.h"
#include "platform/dbase/Table.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>

#include <sys/stat.h>

namespace exchange {

namespace {

// The order here matches kColumnNames and every per-column array, with Info last; ColumnCount is
// 4.
enum Column { Surname, Name, Group, Info, ColumnCount };
const char *const kColumnNames[ColumnCount] = {"SURNAME", "NAME", "GROUP", "INFO"};

// A field position of 0 means the field is absent; in that case this throws a message naming the
// table.
int positionOf(const Table &users, const char *field)
{
    const int position = users.fieldPosition(QLatin1String(field));
    if (position == 0)
        throw PlatformError(
            QStringLiteral("%1: Field '%2' not found.").arg(users.tableName(), QLatin1String(field)));
    return position;
}

// Where each column stands in the file's records (-1 when absent), from the header record.
struct Header {
    // Holds -1 for a column the header lacks. width is the header's field count, and rows with a
    // different count are flagged against it.
    int index[ColumnCount] = {-1, -1, -1, -1};
    int width = 0;
};

// Names are trimmed and matched without regard to case. Unknown names go to ignoredColumns, and a
// repeated name keeps its first index. Only SURNAME, NAME and GROUP are required; INFO may be
// missing. Example: "surname;Name;Group;Phone" gives index {0,1,2,-1}, width 4, and ignores
// "Phone".
Header readHeader(const QStringList &fields, int line, ImportSummary &summary)
{
    Header header;
    header.width = int(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const QString name = fields[i].trimmed();
        const auto *known =
            std::find_if(std::begin(kColumnNames), std::end(kColumnNames), [&](const char *column) {
                return name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0;
            });
        if (known == std::end(kColumnNames)) {
            summary.ignoredColumns.append(name);
            continue;
        }
        const int column = int(known - std::begin(kColumnNames));
        if (header.index[column] >= 0)
            summary.problems.append(
                {line,
                 QStringLiteral("The column %1 appears twice in the header.").arg(QLatin1String(*known))});
        else
            header.index[column] = i;
    }
    for (int column = Surname; column <= Group; ++column) {
        if (header.index[column] < 0)
            summary.problems.append(
                {line,
                 QStringLiteral("The header has no column %1.").arg(QLatin1String(kColumnNames[column]))});
    }
    return header;
}

bool hasNoWindows1250Character(char byte)
{
    // The 256-entry table is built once, on first use. Bytes below 0x80 stay false.
    static const auto undefined = [] {
        std::array<bool, 256> table{};
        const dbf::CodePage windows1250 = dbf::CodePage::windows1250();
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char single = char(b);
            const char16_t code = windows1250.decode(QByteArrayView(&single, 1)).at(0).unicode();
            table[size_t(b)] = code >= 0x80 && code <= 0x9F; // kept as a control character
        }
        return table;
    }();
    return undefined[uchar(byte)];
}

// Whether bytes read as Windows-1250 are in truth UTF-8 text of the kind this program's users type
// (letters with accents, typographic quotes and dashes): every byte above 7F belongs to such a
// character's UTF-8 form, and there is at least one.
bool looksLikeUtf8(QByteArrayView bytes)
{
    int characters = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = uchar(bytes[i]);
        if (lead < 0x80)
            continue;
        // Leads C2–DF start two bytes and E0–EF start three. Any other high byte, including a
        // stray continuation byte or a four-byte lead, makes the text not UTF-8.
        const int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is in the accepted range. E2 80 93
        // gives 0x2013.
        char32_t code = lead & (length == 2 ? 0x1F : 0x0F);
        for (int k = 1; k < length; ++k) {
            const auto next = uchar(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        const bool typed =
            (code >= 0xA0 && code <= 0x24F) || (code >= 0x2010 && code <= 0x206F) || code == 0x20AC;
        if (!typed)
            return false;
        ++characters;
        i += length - 1;
    }
    // Text of ASCII bytes alone gives false, so a plain field is never reported as UTF-8.
    return characters > 0;
}

// The file's own bytes of a row's columns, for what decoding alone cannot tell in a file read as
// Windows-1250: a byte that has no character there, or a text in UTF-8 (a file of mixed encodings).
struct FieldBytes {
    const ImportSummary &summary;
    // When the whole file is read as UTF-8, check() has nothing to do.
    bool utf8 = true;
    // These views point into the current raw record and are valid only until the stream reads the
    // next one.
    QByteArrayView raw[ColumnCount];

    // Adds the column's error, if any, and says whether there was one.
    bool check(ImportRow &row, Column column) const
    {
        if (utf8)
            return false;
        const QString name = QLatin1String(kColumnNames[column]);
        const QByteArrayView bytes = raw[column];
        // The UTF-8 test runs first, so a UTF-8 field gets that message rather than an
        // undefined-byte error for its lead byte.
        if (looksLikeUtf8(bytes)) {
            row.errors.append(QStringLiteral("%1 is written in UTF-8, but the file is read as %2 (%3): save "
                                             "the whole file in one encoding.")
                                  .arg(name, summary.encoding, summary.encodingNote));
            return true;
        }
        const auto undefined = std::find_if(bytes.begin(), bytes.end(), hasNoWindows1250Character);
        if (undefined != bytes.end()) {
            row.errors.append(
                QStringLiteral("%1: the byte %2 has no character in %3, which the file is read "
                               "as (%4).")
                    .arg(name, QStringLiteral("0x") + QString::number(uchar(*undefined), 16).toUpper(),
                         summary.encoding, summary.encodingNote));
            return true;
        }
        return false;
    }
};

class RowChecker {
public:
    // Resolves all four field positions up front. A users table without SURNAME, NAME, GROUP or
    // INFO makes construction throw before any row is read.
    RowChecker(const Table &users, const QSet<QString> &groups) : m_users(users), m_groups(groups)
    {
        for (int column = 0; column < ColumnCount; ++column)
            m_positions[column] = positionOf(users, kColumnNames[column]);
    }

    // typed: each column's text as the file has it (before blanks are dropped).
    void check(ImportRow &row, const QString (&typed)[ColumnCount], const FieldBytes &bytes) const
    {
        // Each column gets at most one error from the first check that fails: bytes, then control
        // characters, then code page and length. INFO is checked untrimmed; the other columns are
        // trimmed.
        for (int column = 0; column < ColumnCount; ++column)
            if (!bytes.check(row, Column(column)) && !checkControls(row, Column(column), typed[column]))
                checkText(row, Column(column), column == Info ? row.info : typed[column].trimmed());
        // At least one of SURNAME and NAME is needed. GROUP must match a name in groups exactly,
        // after trimming.
        if (row.surname.isEmpty() && row.name.isEmpty())
            row.errors.append(QStringLiteral("SURNAME and NAME are both empty."));
        if (row.group.isEmpty())
            row.errors.append(QStringLiteral("GROUP is empty."));
        else if (!m_groups.contains(row.group))
            row.errors.append(QStringLiteral("No group is named \"%1\".").arg(row.group));
    }

private:
    // NUL, TAB and every other control character are errors (line breaks are INFO's alone); true
    // when one was found.
    static bool checkControls(ImportRow &row, Column column, const QString &text)
    {
        const QString name = QLatin1String(kColumnNames[column]);
        for (const QChar ch : text) {
            const char16_t code = ch.unicode();
            const bool lineBreak = code == u'\r' || code == u'\n';
            if (lineBreak && column == Info)
                continue;
            if (lineBreak) {
                row.errors.append(QStringLiteral("%1 holds a line break.").arg(name));
                return true;
            }
            // This covers C0 controls, DEL and C1 controls. Only the first one found is reported,
            // for example "U+0009 (TAB)".
            if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
                const QString known = code == 0       ? QStringLiteral(" (NUL)")
                                      : code == u'\t' ? QStringLiteral(" (TAB)")
                                                      : QString();
                row.errors.append(
                    QStringLiteral("%1 holds the control character U+%2%3.")
                        .arg(name, QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper(),
                             known));
                return true;
            }
        }
        return false;
    }

    void checkText(ImportRow &row, Column column, const QString &text) const
    {
        const QString name = QLatin1String(kColumnNames[column]);
        // A null QChar means every character can be encoded.
        const QChar bad = m_users.codePage().firstUnencodable(text);
        if (!bad.isNull()) {
            row.errors.append(
                QStringLiteral(
                    "%1: the character '%2' (U+%3) has no place in the users table's code page %4.")
                    .arg(name, QString(bad))
                    .arg(bad.unicode(), 4, 16, QLatin1Char('0'))
                    .arg(m_users.codePage().name()));
            return;
        }
        const dbf::FieldDef &def = m_users.fieldDef(m_positions[column]);
        // Only Character fields have a length limit to check.
        if (def.type != dbf::FieldType::Character)
            return;
        // The length is counted in encoded bytes of the table's code page, which is what the
        // field's length limits.
        const qsizetype length = m_users.codePage().encode(text)->size();
        if (length > def.length)
            row.errors.append(QStringLiteral("%1 is too long: %2 characters where the field holds %3.")
                                  .arg(name)
                                  .arg(length)
                                  .arg(def.length));
    }

    const Table &m_users;
    const QSet<QString> &m_groups;
    int m_positions[ColumnCount] = {};
};

// The room is LargestUserNumber minus largest, and never below 0.
QString tooManyUsers(qint64 largest)
{
    return QStringLiteral(
               "Too many users: numbers run from %1 and may not pass %2, so the users table has room "
               "for %3 more.")
        .arg(largest + 1)
        .arg(LargestUserNumber)
        .arg(std::max<qint64>(0, LargestUserNumber - largest));
}

template<typename List> auto fieldAt(const List &fields, int index)
{
    // An index of -1, or one beyond a short row, yields an empty value of the list's type.
    return index >= 0 && index < fields.size() ? fields[index] : typename List::value_type();
}

bool isBlank(const QStringList &fields)
{
    // True for a record whose fields are all whitespace, and also for a record with no fields.
    return std::all_of(fields.begin(), fields.end(),
                       [](const QString &field) { return field.trimmed().isEmpty(); });
}

// A file's rows one at a time, checked, from a device read in bounded pieces: nothing of a row is
// kept once the next is read. The summary collects the header's and the rows' errors.
class RowReader {
public:
    RowReader(QIODevice &device, const csv::Utf8Scan &scan, const RowChecker &checker, qint64 largest,
              const NumberCheck &check)
        : m_stream(device, LargestImportFile), m_checker(checker), m_largest(largest),
          m_numbers(largest, check), m_utf8(scan.utf8), m_windows1250(dbf::CodePage::windows1250())
    {
        // The encoding is one choice for the whole file, taken from the scan. The note names the
        // first line that is not UTF-8.
        m_summary.encoding = m_utf8 ? QStringLiteral("UTF-8") : m_windows1250.name();
        if (!m_utf8)
            m_summary.encodingNote = QStringLiteral("line %1 is not UTF-8").arg(scan.firstOtherLine);
        m_summary.separator = QLatin1Char(m_stream.separator());
        // The header is read at construction. If the stream yields nothing, m_headerLine stays 0
        // and next() returns false at once.
        if (m_stream.next(m_raw)) {
            m_headerLine = m_raw.line;
            m_header = readHeader(decoded(), m_raw.line, m_summary);
        }
    }

    // The next row with something in it; false at the end of the file or at a fault in it.
    bool next(ImportRow &row)
    {
        if (m_headerLine == 0)
            return false;
        while (m_stream.next(m_raw)) {
            const QStringList fields = decoded();
            // Blank records are skipped before a number is drawn, so they use up no user number.
            if (isBlank(fields))
                continue;
            row = ImportRow();
            row.line = m_raw.line;
            // Every non-blank row draws a number, even one with errors, so the numbers follow the
            // rows' order.
            row.number = m_numbers.next();
            if (m_summary.rowCount == 0)
                m_summary.firstNumber = row.number;
            QString typed[ColumnCount];
            FieldBytes bytes{m_summary, m_utf8, {}};
            for (int column = 0; column < ColumnCount; ++column) {
                // The formula guard is removed from the decoded text. The raw bytes are kept as
                // read, for the encoding checks.
                typed[column] = csv::withoutFormulaGuard(fieldAt(fields, m_header.index[column]));
                bytes.raw[column] = fieldAt(m_raw.fields, m_header.index[column]);
            }
            row.surname = typed[Surname].trimmed();
            row.name = typed[Name].trimmed();
            row.group = typed[Group].trimmed();
            row.info = typed[Info];
            // A field-count mismatch is recorded, but the row is still checked column by column.
            if (fields.size() != m_header.width)
                row.errors.append(QStringLiteral("The row has %1 fields where the header has %2.")
                                      .arg(fields.size())
                                      .arg(m_header.width));
            m_checker.check(row, typed, bytes);
            // The first number past the largest a card carries is the error; a table whose largest
            // NUMBER is beyond it already has no room either.
            if (row.number > LargestUserNumber &&
                (m_summary.rowCount == 0 || row.number == LargestUserNumber + 1))
                row.errors.append(tooManyUsers(m_largest));
            for (const QString &error : std::as_const(row.errors))
                m_summary.problems.append({row.line, error});
            ++m_summary.rowCount;
            return true;
        }
        return false;
    }

    // After the last row: the file's own fault, an empty file, errors in line order.
    ImportSummary &finish()
    {
        m_summary.numbering = m_numbers.report();
        // A fault in the stream takes the place of the empty-file and no-rows messages; it is
        // capitalised and given a full stop.
        if (!m_stream.error().isEmpty())
            m_summary.problems.append({m_stream.errorLine(), m_stream.error().at(0).toUpper() +
                                                                 m_stream.error().mid(1) + QLatin1Char('.')});
        else if (m_headerLine == 0)
            m_summary.problems.append(
                {1,
                 QStringLiteral("The file is empty: it needs a header row with the columns SURNAME, NAME and "
                                "GROUP.")});
        else if (m_summary.rowCount == 0)
            m_summary.problems.append(
                {m_headerLine, QStringLiteral("The file holds no users below its header row.")});
        // The sort is stable, so problems on the same line keep the order in which they were
        // added.
        std::stable_sort(m_summary.problems.begin(), m_summary.problems.end(),
                         [](const ImportProblem &a, const ImportProblem &b) { return a.line < b.line; });
        return m_summary;
    }

private:
    QStringList decoded() const
    {
        QStringList fields;
        fields.reserve(m_raw.fields.size());
        for (const QByteArray &field : m_raw.fields)
            fields.append(m_utf8 ? QString::fromUtf8(field) : m_windows1250.decode(field));
        return fields;
    }

    csv::RecordStream m_stream;
    const RowChecker &m_checker;
    qint64 m_largest;
    NewUserNumbers m_numbers;
    bool m_utf8;
    dbf::CodePage m_windows1250;
    csv::RawRecord m_raw;
    Header m_header;
    int m_headerLine = 0;
    ImportSummary m_summary;
};

// The fields of the users table one imported row fills.
class NewUserFields {
public:
    // The Field handles are looked up by name once and reused by each fill().
    explicit NewUserFields(Table &users)
        : m_columns{users.fieldByName(QLatin1String(kColumnNames[Surname])),
                    users.fieldByName(QLatin1String(kColumnNames[Name])),
                    users.fieldByName(QLatin1String(kColumnNames[Group])),
                    users.fieldByName(QLatin1String(kColumnNames[Info]))},
          m_number(users.fieldByName(QStringLiteral("NUMBER"))),
          m_index(users.fieldByName(QStringLiteral("INDEX")))
    {}

    void fill(const ImportRow &row, qint64 number)
    {
        m_number.setAsInteger(number);
        // INDEX is always set to 0 for an imported user.
        m_index.setAsInteger(0);
        m_columns[Surname].setAsString(row.surname);
        m_columns[Name].setAsString(row.name);
        m_columns[Group].setAsString(row.group);
        if (!row.info.isEmpty()) // an empty memo is the blank record's: no memo edit to hold
            m_columns[Info].setAsString(row.info);
    }

private:
    Field m_columns[ColumnCount];
    Field m_number;
    Field m_index;
};

// Throws when count new users, numbered as the preview numbers them, would pass the largest number.
void requireNumbersFor(qint64 largest, int count, const NumberCheck &check)
{
    NewUserNumbers numbering(largest, check);
    qint64 last = largest;
    for (int i = 0; i < count && last <= LargestUserNumber; ++i)
        last = numbering.next();
    if (count > 0 && last > LargestUserNumber)
        throw PlatformError(tooManyUsers(largest));
}

// Opens a file for an import: a regular file of at most LargestImportFile bytes.
void openForImport(QFile &file)
{
    const QString path = file.fileName();
    // The file is opened first, so the fstat checks below apply to the file that was actually
    // opened.
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Cannot open %1: %2.").arg(path, file.errorString()));
    struct stat info {};
    // S_ISREG rejects directories, devices and pipes.
    if (::fstat(file.handle(), &info) != 0 || !S_ISREG(info.st_mode))
        throw PlatformError(
            QStringLiteral("%1 is not a regular file: an import reads a CSV file.").arg(path));
    if (info.st_size > LargestImportFile)
        throw PlatformError(QStringLiteral("%1 holds %2 MB: an import reads files of at most %3 MB.")
                                .arg(path)
                                .arg(double(info.st_size) / (1024 * 1024), 0, 'f', 1)
                                .arg(LargestImportFile / (1024 * 1024)));
}

csv::Utf8Scan scanForImport(QFile &file)
{
    // The scan reads the file up to LargestImportFile bytes. tooLong reports that the file goes
    // past that limit.
    const csv::Utf8Scan scan = csv::scanUtf8(file, LargestImportFile);
    if (!scan.readError.isEmpty())
        throw PlatformError(QStringLiteral("Cannot read %1: %2.").arg(file.fileName(), scan.readError));
    if (scan.tooLong)
        throw PlatformError(QStringLiteral("%1 is longer than %2 MB: an import reads files of at most %2 MB.")
                                .arg(file.fileName())
                                .arg(LargestImportFile / (1024 * 1024)));
    // The scan has consumed the file, so it must be rewound before RowReader reads it from the
    // start.
    if (!file.seek(0))
        throw PlatformError(QStringLiteral("Cannot read %1: %2.").arg(file.fileName(), file.errorString()));
    return scan;
}

ImportPreview previewOf(QIODevice &device, const csv::Utf8Scan &scan, const Table &users,
                        const QSet<QString> &groups, const NumberCheck &check)
{
    const RowChecker checker(users, groups);
    RowReader reader(device, scan, checker, largestNumber(users), check);
    ImportPreview preview;
    ImportRow row;
    while (reader.next(row))
        preview.rows.append(std::move(row));
    // Only the ImportSummary base is assigned, so the rows collected above are kept.
    static_cast<ImportSummary &>(preview) = std::move(reader.finish());
    return preview;
}

} // namespace

QSet<QString> groupNames(const Table &groups)
{
    QSet<QString> names;
    // Every record's NAME is added as stored, without trimming.
    const int position = positionOf(groups, "NAME");
    for (int recNo = 1; recNo <= groups.recordCount(); ++recNo)
        names.insert(groups.valueAt(recNo, position).toString());
    return names;
}

qint64 largestNumber(const Table &users)
{
    // An empty users table gives 0, so numbering starts at 1.
    qint64 largest = 0;
    users.forEachStoredValue(positionOf(users, "NUMBER"), [&](const QVariant &number) {
        largest = std::max(largest, number.toLongLong());
    });
    return largest;
}

QString ImportSummary::encodingText() const
{
    return encodingNote.isEmpty() ? encoding : QStringLiteral("%1 (%2)").arg(encoding, encodingNote);
}

ImportPreview previewUserImport(QByteArrayView bytes, const Table &users, const QSet<QString> &groups,
                                const NumberCheck &check)
{
    QBuffer buffer;
    // The bytes are read through a buffer, with the UTF-8 scan taken directly from them. The file
    // size checks do not apply here.
    buffer.setData(bytes.data(), bytes.size());
    buffer.open(QIODevice::ReadOnly);
    return previewOf(buffer, csv::scanUtf8(bytes), users, groups, check);
}

ImportPreview previewUserImportFile(const QString &path, const Table &users, const QSet<QString> &groups,
                                    const NumberCheck &check)
{
    QFile file(path);
    openForImport(file);
    const csv::Utf8Scan scan = scanForImport(file);
    return previewOf(file, scan, users, groups, check);
}

// Works like previewUserImportFile but keeps no rows. Each row is read, checked and dropped, so
// memory stays bounded for large files.
ImportSummary checkUserImportFile(const QString &path, const Table &users, const QSet<QString> &groups,
                                  const NumberCheck &check)
{
    QFile file(path);
    openForImport(file);
    const csv::Utf8Scan scan = scanForImport(file);
    const RowChecker checker(users, groups);
    RowReader reader(file, scan, checker, largestNumber(users), check);
    ImportRow row;
    while (reader.next(row)) {
    }
    return std::move(reader.finish());
}

int importUsersFromFile(Table &users, const QString &path, const QSet<QString> &groups,
                        const ImportSummary &checked, const NumberCheck &check)
{
    if (!checked.canImport())
        throw PlatformError(QStringLiteral("The file has errors; no user was imported."));
    // The pending edit is stored first, so its NUMBER counts toward the largest number and room is
    // checked against the table as stored.
    users.post();
    const qint64 largest = largestNumber(users);
    requireNumbersFor(largest, checked.rowCount, check);
    QFile file(path);
    openForImport(file);
    const csv::Utf8Scan scan = scanForImport(file);
    const QString changed =
        QStringLiteral("%1 changed while it was imported; no user was imported.").arg(path);
    // A change in the encoding chosen since the check means the file was edited in between.
    if (scan.utf8 != (checked.encoding == QLatin1String("UTF-8")))
        throw PlatformError(changed);
    const RowChecker checker(users, groups);
    // The reader numbers the rows as the check did, from the same largest NUMBER.
    RowReader reader(file, scan, checker, largest, check);
    NewUserFields fields(users);
    ImportRow row;
    users.appendRecords(checked.rowCount, [&](int i) {
        // A row missing, or one that now has errors, aborts the import. The same happens if
        // another row or a stream problem follows the last row.
        if (!reader.next(row) || !row.errors.isEmpty())
            throw PlatformError(changed);
        if (i == checked.rowCount - 1) { // nothing may follow: the records are written after this
            ImportRow more;
            if (reader.next(more) || !reader.finish().problems.isEmpty())
                throw PlatformError(changed);
        }
        // The row's own number is used, as drawn by the reader.
        fields.fill(row, row.number);
    });
    return checked.rowCount;
}

// Appends the preview's rows without reading the file again.
int importUsers(Table &users, const ImportPreview &preview, const NumberCheck &check)
{
    if (!preview.canImport())
        throw PlatformError(QStringLiteral("The file has errors; no user was imported."));
    users.post();
    const qint64 largest = largestNumber(users);
    const auto count = int(preview.rows.size());
    requireNumbersFor(largest, count, check);
    // Numbers come from a new sequence started at the table's current largest NUMBER, not from the
    // numbers stored in the preview's rows.
    NewUserNumbers numbering(largest, check);
    NewUserFields fields(users);
    users.appendRecords(count, [&](int i) { fields.fill(preview.rows[i], numbering.next()); });
    return count;
}

} // namespace exchange
