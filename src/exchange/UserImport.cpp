#include "exchange/UserImport.h"

#include "platform/base/PlatformError.h"
#include "platform/csv/CsvReader.h"
#include "platform/dbase/Table.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace exchange {

namespace {

enum Column { Surname, Name, Group, Info, ColumnCount };
const char *const kColumnNames[ColumnCount] = {"SURNAME", "NAME", "GROUP", "INFO"};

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
    int index[ColumnCount] = {-1, -1, -1, -1};
    int width = 0;
};

Header readHeader(const csv::Record &record, ImportPreview &preview)
{
    Header header;
    header.width = int(record.fields.size());
    for (int i = 0; i < record.fields.size(); ++i) {
        const QString name = record.fields[i].trimmed();
        const auto *known =
            std::find_if(std::begin(kColumnNames), std::end(kColumnNames), [&](const char *column) {
                return name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0;
            });
        if (known == std::end(kColumnNames)) {
            preview.ignoredColumns.append(name);
            continue;
        }
        const int column = int(known - std::begin(kColumnNames));
        if (header.index[column] >= 0)
            preview.problems.append(
                {record.line,
                 QStringLiteral("The column %1 appears twice in the header.").arg(QLatin1String(*known))});
        else
            header.index[column] = i;
    }
    for (int column = Surname; column <= Group; ++column) {
        if (header.index[column] < 0)
            preview.problems.append(
                {record.line,
                 QStringLiteral("The header has no column %1.").arg(QLatin1String(kColumnNames[column]))});
    }
    return header;
}

class RowChecker {
public:
    RowChecker(const Table &users, const QSet<QString> &groups) : m_users(users), m_groups(groups)
    {
        for (int column = 0; column < ColumnCount; ++column)
            m_positions[column] = positionOf(users, kColumnNames[column]);
    }

    void check(ImportRow &row) const
    {
        checkText(row, Surname, row.surname);
        checkText(row, Name, row.name);
        checkText(row, Group, row.group);
        checkText(row, Info, row.info);
        if (!m_groups.contains(row.group))
            row.errors.append(row.group.isEmpty()
                                  ? QStringLiteral("GROUP is empty.")
                                  : QStringLiteral("No group is named \"%1\".").arg(row.group));
    }

private:
    void checkText(ImportRow &row, Column column, const QString &text) const
    {
        const QString name = QLatin1String(kColumnNames[column]);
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
        if (def.type != dbf::FieldType::Character)
            return;
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
            row.errors.append(QStringLiteral("%1 holds a line break.").arg(name));
            return;
        }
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

QString tooManyUsers(qint64 largest)
{
    return QStringLiteral(
               "Too many users: numbers run from %1 and may not pass %2, so the users table has room "
               "for %3 more.")
        .arg(largest + 1)
        .arg(LargestUserNumber)
        .arg(std::max<qint64>(0, LargestUserNumber - largest));
}

QString fieldAt(const csv::Record &record, int index)
{
    return index >= 0 && index < record.fields.size() ? record.fields[index] : QString();
}

bool isBlank(const csv::Record &record)
{
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const QString &field) { return field.trimmed().isEmpty(); });
}

} // namespace

QSet<QString> groupNames(const Table &groups)
{
    QSet<QString> names;
    const int position = positionOf(groups, "NAME");
    for (int recNo = 1; recNo <= groups.recordCount(); ++recNo)
        names.insert(groups.valueAt(recNo, position).toString());
    return names;
}

qint64 largestNumber(const Table &users)
{
    const int position = positionOf(users, "NUMBER");
    qint64 largest = 0;
    for (int recNo = 1; recNo <= users.recordCount(); ++recNo)
        largest = std::max(largest, users.valueAt(recNo, position).toLongLong());
    return largest;
}

ImportPreview previewUserImport(QByteArrayView bytes, const Table &users, const QSet<QString> &groups,
                                const NumberCheck &check)
{
    const RowChecker checker(users, groups);
    const csv::Document document = csv::read(bytes);
    ImportPreview preview;
    preview.encoding = document.encoding;
    preview.separator = document.separator;
    if (document.records.isEmpty() && document.error.isEmpty()) {
        preview.problems.append(
            {1, QStringLiteral(
                    "The file is empty: it needs a header row with the columns SURNAME, NAME and GROUP.")});
        return preview;
    }
    Header header;
    if (!document.records.isEmpty())
        header = readHeader(document.records.first(), preview);

    const qint64 largest = largestNumber(users);
    NewUserNumbers numbers(largest, check);
    for (qsizetype i = 1; i < document.records.size(); ++i) {
        const csv::Record &record = document.records[i];
        if (isBlank(record))
            continue;
        ImportRow row;
        row.line = record.line;
        row.number = numbers.next();
        row.surname = fieldAt(record, header.index[Surname]).trimmed();
        row.name = fieldAt(record, header.index[Name]).trimmed();
        row.group = fieldAt(record, header.index[Group]).trimmed();
        row.info = fieldAt(record, header.index[Info]);
        if (record.fields.size() != header.width)
            row.errors.append(QStringLiteral("The row has %1 fields where the header has %2.")
                                  .arg(record.fields.size())
                                  .arg(header.width));
        checker.check(row);
        const bool firstBeyond = preview.rows.isEmpty() || preview.rows.last().number <= LargestUserNumber;
        if (row.number > LargestUserNumber && firstBeyond)
            row.errors.append(tooManyUsers(largest));
        for (const QString &error : row.errors)
            preview.problems.append({row.line, error});
        preview.rows.append(std::move(row));
    }
    preview.numbering = numbers.report();
    if (!document.error.isEmpty())
        preview.problems.append(
            {document.errorLine, document.error.at(0).toUpper() + document.error.mid(1) + QLatin1Char('.')});
    else if (preview.rows.isEmpty())
        preview.problems.append(
            {document.records.first().line, QStringLiteral("The file holds no users below its header row.")});
    std::stable_sort(preview.problems.begin(), preview.problems.end(),
                     [](const ImportProblem &a, const ImportProblem &b) { return a.line < b.line; });
    return preview;
}

ImportPreview previewUserImportFile(const QString &path, const Table &users, const QSet<QString> &groups,
                                    const NumberCheck &check)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Cannot open %1: %2.").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString()));
    return previewUserImport(bytes, users, groups, check);
}

int importUsers(Table &users, const ImportPreview &preview, const NumberCheck &check)
{
    if (!preview.canImport())
        throw PlatformError(QStringLiteral("The file has errors; no user was imported."));
    users.post();
    const qint64 largest = largestNumber(users);
    const auto count = int(preview.rows.size());
    NewUserNumbers numbering(largest, check);
    QList<qint64> numbers;
    for (int i = 0; i < count; ++i)
        numbers.append(numbering.next());
    if (numbers.last() > LargestUserNumber)
        throw PlatformError(tooManyUsers(largest));
    Field fields[ColumnCount] = {users.fieldByName(QLatin1String(kColumnNames[Surname])),
                                 users.fieldByName(QLatin1String(kColumnNames[Name])),
                                 users.fieldByName(QLatin1String(kColumnNames[Group])),
                                 users.fieldByName(QLatin1String(kColumnNames[Info]))};
    Field number = users.fieldByName(QStringLiteral("NUMBER"));
    Field index = users.fieldByName(QStringLiteral("INDEX"));
    users.appendRecords(count, [&](int i) {
        const ImportRow &row = preview.rows[i];
        number.setAsInteger(numbers[i]);
        index.setAsInteger(0);
        fields[Surname].setAsString(row.surname);
        fields[Name].setAsString(row.name);
        fields[Group].setAsString(row.group);
        fields[Info].setAsString(row.info);
    });
    return count;
}

} // namespace exchange
