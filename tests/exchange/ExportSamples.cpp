/*
 * Builds a folder of sample tables and says what their CSV exports must contain. The constructor
 * fills the users, groups and readers tables, then creates visits.dbf with a date, a numeric, a
 * logical and a memo field. The static row functions hold the expected CSV records, header first.
 * They show the rules the export keeps: the deleted user 3 is absent, P1..P96 collapse into one
 * RIGHTS column, logicals become T or F, and an unset logical is empty. Texts a spreadsheet would
 * read as formulas gain a leading apostrophe. readWithPython hands a written file to a Python
 * script and turns its JSON answer into rows.
 */
#include "ExportSamples.h"

#include "platform/dbase/Table.h"
#include "platform/dbase/TableCreator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// Adds one posted group record. All 96 reader flags are set, each true only if its number is in
// rights, so the list's order and repeats do not matter: {96, 1, 2, 3, 10} sets P1, P2, P3, P10
// and P96, which groupsRows expects as "1-3,10,96".
void addGroup(Table &groups, int id, const QString &name, const QString &notes, const QList<int> &rights)
{
    groups.insert();
    groups.fieldByName(QStringLiteral("ID_GRUPY")).setAsInteger(id);
    groups.fieldByName(QStringLiteral("NAME")).setAsString(name);
    groups.fieldByName(QStringLiteral("NOTES")).setAsString(notes);
    // Every flag is written explicitly, so no reader field is left unset and exported as empty.
    for (int reader = 1; reader <= 96; ++reader)
        groups.fieldByName(QStringLiteral("P%1").arg(reader)).setAsBoolean(rights.contains(reader));
    groups.post();
}

// Adds one posted reader record; readersRows expects the two booleans back as "T" and "F".
void addReader(Table &readers, int id, const QString &name, int time, const QString &place, bool prox,
               bool emulation)
{
    readers.insert();
    readers.fieldByName(QStringLiteral("ID_CZYT")).setAsInteger(id);
    readers.fieldByName(QStringLiteral("NAME")).setAsString(name);
    readers.fieldByName(QStringLiteral("TIME")).setAsInteger(time);
    readers.fieldByName(QStringLiteral("MIEJSCE")).setAsString(place);
    readers.fieldByName(QStringLiteral("PROX")).setAsBoolean(prox);
    readers.fieldByName(QStringLiteral("EMULACJA")).setAsBoolean(emulation);
    readers.post();
}

} // namespace

ExportSamples::ExportSamples()
{
    Table users(m_folder.users());
    users.open();
    addUser(users, {1, QStringLiteral("Łódź-Żółć"), QStringLiteral("Zofia"), QStringLiteral("Group 1"), 0,
                    QStringLiteral("line one\r\nline \"two\", with comma")});
    addUser(users,
            {2, QStringLiteral("O'Brien, \"Jr\""), QStringLiteral("Ąę"), QStringLiteral("Group 2"), 3});
    // User 3 is posted and then removed by the next line, so a deleted record sits between live
    // ones; usersRows jumps from 2 to 4.
    addUser(users, {3, QStringLiteral("Gone")});
    users.deleteRecord();
    // The empty name and group must come back as empty cells, and the leading blank must be kept
    // as it is.
    addUser(users, {4, QStringLiteral(" Lead blank"), {}, {}, 16, QStringLiteral("ś")});
    // Cells a spreadsheet would take for formulas, and one guarded already.
    addUser(users, {5, QStringLiteral("=1+1"), QStringLiteral("@SUM(1)"), QStringLiteral("Group 1"), 0,
                    QStringLiteral("-2+3")});
    // The expected rows show "'=2+2" gaining a second apostrophe and "+48 600" gaining one, while
    // "'plain" stays unchanged.
    addUser(users, {6, QStringLiteral("'=2+2"), QStringLiteral("+48 600"), QStringLiteral("Group 2"), 0,
                    QStringLiteral("'plain")});

    Table groups(m_folder.groups());
    groups.open();
    // Rights are given unsorted; the export must sort them into ranges.
    addGroup(groups, 1, QStringLiteral("Group 1"), QStringLiteral("Zażółć\ngęślą"), {96, 1, 2, 3, 10});
    addGroup(groups, 2, QStringLiteral("Group 2"), {}, {});
    // A group name and notes that look like formulas, expected back as "'=HYPERLINK(\"x\")" and
    // "'@night".
    addGroup(groups, 3, QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("@night"), {5});

    Table readers(m_folder.readers());
    readers.open();
    addReader(readers, 1, QStringLiteral("Wejście główne"), 2, QStringLiteral("Hall, floor 1"), true, false);
    // Reader 96 checks the last flag column and an empty place.
    addReader(readers, 96, QStringLiteral("Reader 96"), 200, {}, false, true);

    using dbf::FieldType;
    // A table unlike the program's own, so the export is tested on a field of every kind it must
    // handle, not only on known layouts.
    dbf::createTable(other(), {{QStringLiteral("LABEL"), FieldType::Character, 10, 0, 0},
                               {QStringLiteral("DAY"), FieldType::Date, 8, 0, 0},
                               {QStringLiteral("AMOUNT"), FieldType::Numeric, 8, 2, 0},
                               {QStringLiteral("DONE"), FieldType::Logical, 1, 0, 0},
                               {QStringLiteral("NOTE"), FieldType::Memo, 10, 0, 0}});
    Table visits(other());
    visits.open();
    // The first record never sets DONE, so otherRows expects an empty cell there instead of "F".
    visits.insert();
    visits.fieldByName(QStringLiteral("LABEL")).setAsString(QStringLiteral("a"));
    // The date is set from ISO text and is expected back in the same form.
    visits.fieldByName(QStringLiteral("DAY")).setAsString(QStringLiteral("2026-12-12"));
    visits.fieldByName(QStringLiteral("AMOUNT")).setAsString(QStringLiteral("-3.25"));
    visits.fieldByName(QStringLiteral("NOTE")).setAsString(QStringLiteral("x"));
    visits.post();
    // The second record sets only DONE to false, so "F" is its one non-empty cell.
    visits.insert();
    visits.fieldByName(QStringLiteral("DONE")).setAsBoolean(false);
    visits.post();
}

// Live users in table order. The formula-like texts of users 5 and 6 appear as the export must
// write them, not as they were stored.
QList<QStringList> ExportSamples::usersRows()
{
    return {{"NUMBER", "SURNAME", "NAME", "GROUP", "INDEX", "INFO"},
            {"1", "Łódź-Żółć", "Zofia", "Group 1", "0", "line one\r\nline \"two\", with comma"},
            {"2", "O'Brien, \"Jr\"", "Ąę", "Group 2", "3", ""},
            {"4", " Lead blank", "", "", "16", "ś"},
            {"5", "'=1+1", "'@SUM(1)", "Group 1", "0", "'-2+3"},
            {"6", "''=2+2", "'+48 600", "Group 2", "0", "'plain"}};
}

// The P1..P96 flags appear as one RIGHTS column of reader ranges, and it is empty for a group with
// no rights.
QList<QStringList> ExportSamples::groupsRows()
{
    return {{"ID_GRUPY", "NAME", "NOTES", "RIGHTS"},
            {"1", "Group 1", "Zażółć\ngęślą", "1-3,10,96"},
            {"2", "Group 2", "", ""},
            {"3", "'=HYPERLINK(\"x\")", "'@night", "5"}};
}

QList<QStringList> ExportSamples::readersRows()
{
    return {{"ID_CZYT", "NAME", "TIME", "MIEJSCE", "PROX", "EMULACJA"},
            {"1", "Wejście główne", "2", "Hall, floor 1", "T", "F"},
            {"96", "Reader 96", "200", "", "F", "T"}};
}

// The unset logical is empty, while the false one is "F".
QList<QStringList> ExportSamples::otherRows()
{
    return {{"LABEL", "DAY", "AMOUNT", "DONE", "NOTE"},
            {"a", "2026-12-12", "-3.25", "", "x"},
            {"", "", "", "F", ""}};
}

// Runs the Python script from the source tree on the file. A timeout after 30 seconds or a
// non-zero exit returns no rows, with the script's standard error as the error text.
PythonCsv readWithPython(const QString &csvPath, bool anyLineEnd)
{
    QStringList arguments{QStringLiteral(DORVANE_SOURCE_DIR "/tests/exchange/oracles/read_csv.py"), csvPath};
    if (anyLineEnd)
        arguments.append(QStringLiteral("--any-line-end"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {false, {}, QString::fromUtf8(python.readAllStandardError())};
    // The script prints one JSON object: "bom" says whether the file began with a byte order mark,
    // and "rows" is an array of arrays of strings.
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    PythonCsv csv;
    csv.byteOrderMark = result.value(QStringLiteral("bom")).toBool();
    for (const QJsonValue &row : result.value(QStringLiteral("rows")).toArray()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields.append(field.toString());
        csv.rows.append(fields);
    }
    return csv;
}
