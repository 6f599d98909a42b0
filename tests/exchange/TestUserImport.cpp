// Users from CSV files: each file's preview (every row as it would be stored, every error with its
// line) and what the import then leaves in the users table.
#include "exchange/TableExport.h"
#include "exchange/UserImport.h"
#include "platform/csv/CsvWriter.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "platform/dbase/TableFixture.h"

#include <QTest>

namespace {

const QString kTwoWaysLong = QString(40, QLatin1Char('w'));

// The groups, and users numbered 1, largest and 3 (largest > 3) or 1 only.
void prepare(const TableFolder &folder, qint64 largest)
{
    // Four groups go in, one of them with an empty name, so a row with an empty GROUP can be shown
    // to be refused as empty rather than matched to that group. Each group needs insert, then the
    // field set, then post.
    Table groups(folder.groups());
    groups.open();
    for (const char *name : {"Staff", "Guests", "Zarząd", ""}) { // a group without a name too
        groups.insert();
        groups.fieldByName(QStringLiteral("NAME")).setAsString(QString::fromUtf8(name));
        groups.post();
    }
    Table users(folder.users());
    users.open();
    // User 1 carries 2 in the slot that later reads back as INDEX, and INFO "kept". After an
    // import, previewAndOutcome reads record 1 to show that the existing record was left alone,
    // while every imported record must hold INDEX 0.
    addUser(users, {1, QStringLiteral("First"), {}, QStringLiteral("Staff"), 2, QStringLiteral("kept")});
    // Only when largest is above 3 are the users largest and 3 added, in that order. The next
    // number then comes from the largest NUMBER, not from the last record: largest 7 gives 8 and
    // 9. With largest 1 the table holds user 1 alone, so numbering starts at 2.
    if (largest > 3) {
        addUser(users, {int(largest), QStringLiteral("Largest")});
        addUser(users, {3, QStringLiteral("Third")});
    }
}

// Each preview row is written in the data table's form "line:NUMBER|SURNAME|NAME|GROUP|INFO", so a
// whole preview is checked with one QCOMPARE.
QStringList shownRows(const exchange::ImportPreview &preview)
{
    QStringList rows;
    // The four texts go through one multi-argument arg call, so a text holding '%' and a digit is
    // not replaced again by a later arg.
    for (const exchange::ImportRow &row : preview.rows)
        rows << QStringLiteral("%1:%2|%3|%4|%5|%6")
                    .arg(row.line)
                    .arg(row.number)
                    .arg(row.surname, row.name, row.group, row.info);
    return rows;
}

// Problems come out as "line: text" in the preview's own order, so their order is part of what the
// data rows expect.
QStringList shownProblems(const exchange::ImportPreview &preview)
{
    QStringList problems;
    for (const exchange::ImportProblem &problem : preview.problems)
        problems << QStringLiteral("%1: %2").arg(problem.line).arg(problem.text);
    return problems;
}

// The users after the first `skip` as "NUMBER|SURNAME|NAME|GROUP|INFO", INDEX checked to be 0.
QStringList storedUsers(Table &users, int skip)
{
    QStringList rows;
    // Record numbers start at 1, so skip + 1 is the first record past the earlier users. With
    // before = 3 (largest 7), records 4 and 5 are compared.
    for (int recNo = skip + 1; recNo <= users.recordCount(); ++recNo) {
        users.setRecNo(recNo);
        // One imported record with a nonzero INDEX turns the whole result into a single message,
        // so the QCOMPARE fails naming the record instead of printing a row list.
        if (users.fieldByName(QStringLiteral("INDEX")).asInteger() != 0)
            return {QStringLiteral("INDEX not 0 at %1").arg(recNo)};
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(users.fieldByName(QStringLiteral("NUMBER")).asInteger())
                    .arg(users.fieldByName(QStringLiteral("SURNAME")).asString(),
                         users.fieldByName(QStringLiteral("NAME")).asString(),
                         users.fieldByName(QStringLiteral("GROUP")).asString(),
                         users.fieldByName(QStringLiteral("INFO")).asString());
    }
    return rows;
}

// The preview rows as the table should hold them: without the line.
QStringList withoutLines(const QStringList &rows)
{
    QStringList stored;
    for (const QString &row : rows)
        stored << row.section(QLatin1Char(':'), 1);
    return stored;
}

} // namespace

// Each data-driven slot is paired with a _data slot that fills its table;
// exportImportsBackByteForByte stands alone.
class TestUserImport : public QObject {
    Q_OBJECT

private slots:
    void previewAndOutcome_data();
    void previewAndOutcome();
    void failedAppendLeavesTableAsItWas_data();
    void failedAppendLeavesTableAsItWas();
    void exportImportsBackByteForByte();
};

// Users with texts a spreadsheet would take for formulas, quotes, commas, Polish letters and a
// multi-line note, exported and imported (the command line's way) into an empty users table: the
// new table's export is the same file, byte for byte.
void TestUserImport::exportImportsBackByteForByte()
{
    // The second group name looks like a formula, so group names are guarded and read back as well
    // as user texts.
    const QStringList groupNames{QStringLiteral("Staff"), QStringLiteral("=HYPERLINK(\"x\")")};
    // Source and target get the same groups, because the import checks every GROUP against the
    // target's group names.
    const auto folderWithGroups = [&](const TableFolder &folder) {
        Table groups(folder.groups());
        groups.open();
        for (const QString &name : groupNames) {
            groups.insert();
            groups.fieldByName(QStringLiteral("NAME")).setAsString(name);
            groups.post();
        }
    };
    TableFolder source;
    folderWithGroups(source);
    {
        Table users(source.users());
        users.open();
        addUser(users, {1, QStringLiteral("=1+1"), QStringLiteral("@SUM(A1)"), groupNames[1], 0,
                        QStringLiteral("-2+3")});
        addUser(users, {2, QStringLiteral("'=2+2"), QStringLiteral("+48 600"), groupNames[0], 0,
                        QStringLiteral("=cmd|' /C calc'!A0\r\nsecond line")});
        addUser(users, {3, QStringLiteral("O'Brien, \"Jr\""), QStringLiteral("Łucja"), groupNames[0], 0,
                        QStringLiteral("'plain")});
        // A lone "-" and a name of two apostrophes sit beside "'=2+2" and "'plain". The round trip
        // must give back texts that already start with an apostrophe, and import takes off only
        // one leading apostrophe: "''=2+2" reads as "'=2+2".
        addUser(users, {4, QStringLiteral("-"), QStringLiteral("''"), groupNames[1]});
    }
    csv::Writer exported;
    exchange::exportTable(source.users(), exported);
    // Export puts an apostrophe before formula-like texts, doubles the quotes inside a quoted
    // field, and ends rows with CR LF, as this row shows for user 1.
    QVERIFY(exported.bytes().contains("\r\n1,'=1+1,'@SUM(A1),\"'=HYPERLINK(\"\"x\"\")\",0,'-2+3\r\n"));
    const QString file = source.path(QStringLiteral("users.csv"));
    exported.save(file);

    TableFolder target;
    folderWithGroups(target);
    Table groups(target.groups());
    groups.open();
    Table users(target.users());
    // The table is opened for appending alone, as the command line does.
    users.openForAppend();
    const exchange::ImportSummary checked =
        exchange::checkUserImportFile(file, users, exchange::groupNames(groups));
    // value(0) yields an empty problem if none was given, so the failure message never reads past
    // the list.
    QVERIFY2(checked.canImport(), qPrintable(checked.problems.value(0).text));
    QCOMPARE(exchange::importUsersFromFile(users, file, exchange::groupNames(groups), checked), 4);
    users.close();
    csv::Writer again;
    exchange::exportTable(target.users(), again);
    // Equal bytes mean that numbers, quoting, guards, line ends and code page all come back
    // unchanged.
    QCOMPARE(again.bytes(), exported.bytes());
}

void TestUserImport::previewAndOutcome_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<qint64>("largest");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("rows");     // "line:NUMBER|SURNAME|NAME|GROUP|INFO"
    QTest::addColumn<QStringList>("problems"); // "line: text"; none means the rows are imported

    // The BOM is not part of the first column name and CR LF ends rows. With largest 7 the new
    // numbers are 8 and 9.
    QTest::newRow("comma, BOM, CR LF, numbered after the largest")
        << QByteArray(
               "\xEF\xBB\xBFSURNAME,NAME,GROUP,INFO\r\nNowak,Anna,Staff,desk 4\r\nKowalski,Jan,Guests,\r\n")
        << qint64(7) << "UTF-8" << QStringList{"2:8|Nowak|Anna|Staff|desk 4", "3:9|Kowalski|Jan|Guests|"}
        << QStringList{};
    // Header names match in any letter case and order; the unknown column Phone is ignored and
    // INFO, absent, reads empty. The SURNAME field has a space on each side that the stored text
    // lacks. The encoding text names the first line that is not UTF-8.
    QTest::newRow("semicolon, Windows-1250, any column order and case, other columns ignored")
        << QByteArray("group;Phone;Name;surname\r\nZarz\xB9\x64;555;\xA3ucja; \xAF\xF3\xB3w \r\n")
        << qint64(1) << "Windows-1250 (line 2 is not UTF-8)" << QStringList{QStringLiteral("2:2|Żółw|Łucja|Zarząd|")}
        << QStringList{};
    QTest::newRow("UTF-8 without BOM, quoted separators and line breaks, blank rows skipped")
        << QStringLiteral("SURNAME;NAME;GROUP;INFO\n\"Nowak; Jr\";\"Anna \"\"Ania\"\"\";Zarząd;\"line "
                          "1\r\nline 2\"\n;;;\n"
                          "Łoś;Ewa;Staff;\n")
               .toUtf8()
        << qint64(1) << "UTF-8"
        << QStringList{QStringLiteral("2:2|Nowak; Jr|Anna \"Ania\"|Zarząd|line 1\r\nline 2"),
                       QStringLiteral("5:3|Łoś|Ewa|Staff|")}
        << QStringList{};
    // Forty characters fill the field exactly; the "too long" row adds one more.
    QTest::newRow("longest text that fits")
        << ("SURNAME,NAME,GROUP\n" + kTwoWaysLong.toLatin1() + ",x,Staff\n") << qint64(1) << "UTF-8"
        << QStringList{"2:2|" + kTwoWaysLong + "|x|Staff|"} << QStringList{};
    // Largest 65533 gives 65534 and 65535, the last number accepted.
    QTest::newRow("last number that fits")
        << QByteArray("SURNAME,NAME,GROUP\nA,a,Staff\nB,b,Staff\n") << qint64(65533) << "UTF-8"
        << QStringList{"2:65534|A|a|Staff|", "3:65535|B|b|Staff|"} << QStringList{};

    // Group names compare with letter case, so "staff" is unknown. Refused rows still take a
    // number, so the numbers after them do not shift.
    QTest::newRow("unknown and empty group, compared with letter case")
        << QByteArray("SURNAME,NAME,GROUP\nA,a,staff\nB,b,\nC,c,Staff\n") << qint64(1) << "UTF-8"
        << QStringList{"2:2|A|a|staff|", "3:3|B|b||", "4:4|C|c|Staff|"}
        << QStringList{"2: No group is named \"staff\".", "3: GROUP is empty."};
    QTest::newRow("text the code page cannot hold")
        << QStringLiteral("SURNAME,NAME,GROUP,INFO\nИванов,Ivan,Staff,\nA,a,Staff,ok €\nB,b,Staff,note ✓\n")
               .toUtf8()
        << qint64(1) << "UTF-8"
        << QStringList{QStringLiteral("2:2|Иванов|Ivan|Staff|"), QStringLiteral("3:3|A|a|Staff|ok €"),
                       QStringLiteral("4:4|B|b|Staff|note ✓")}
        << QStringList{QStringLiteral("2: SURNAME: the character 'И' (U+0418) has no place in the users "
                                      "table's code page Windows-1250."),
                       QStringLiteral("4: INFO: the character '✓' (U+2713) has no place in the users table's "
                                      "code page Windows-1250.")};
    QTest::newRow("too long for its field")
        << ("SURNAME,NAME,GROUP\nA," + kTwoWaysLong.toLatin1() + "x,Staff\n") << qint64(1) << "UTF-8"
        << QStringList{"2:2|A|" + kTwoWaysLong + "x|Staff|"}
        << QStringList{"2: NAME is too long: 41 characters where the field holds 40."};
    QTest::newRow("line break in a name")
        << QByteArray("SURNAME,NAME,GROUP\n\"Nowak\r\nKowalska\",Anna,Staff\n") << qint64(1) << "UTF-8"
        << QStringList{"2:2|Nowak\r\nKowalska|Anna|Staff|"} << QStringList{"2: SURNAME holds a line break."};
    QTest::newRow("missing column, twice named column")
        << QByteArray("SURNAME,Name,NAME\nA,a,b\n") << qint64(1) << "UTF-8" << QStringList{"2:2|A|a||"}
        << QStringList{"1: The column NAME appears twice in the header.",
                       "1: The header has no column GROUP.", "2: GROUP is empty."};
    QTest::newRow("65,535 users exceeded")
        << QByteArray("SURNAME,NAME,GROUP\nA,a,Staff\nB,b,Staff\nC,c,Staff\n") << qint64(65534) << "UTF-8"
        << QStringList{"2:65535|A|a|Staff|", "3:65536|B|b|Staff|", "4:65537|C|c|Staff|"}
        << QStringList{"3: Too many users: numbers run from 65535 and may not pass 65535, so the users table "
                       "has room for 1 more."};
    // A table whose largest number is already past 65535 leaves room for 0, so the very first row
    // is refused.
    QTest::newRow("a table already past the largest number")
        << QByteArray("SURNAME,NAME,GROUP\nA,a,Staff\nB,b,Staff\n") << qint64(70000) << "UTF-8"
        << QStringList{"2:70001|A|a|Staff|", "3:70002|B|b|Staff|"}
        << QStringList{"2: Too many users: numbers run from 70001 and may not pass 65535, so the users table "
                       "has room for 0 more."};
    // A short row reads its missing fields as empty; a long row drops its extras but is still
    // reported.
    QTest::newRow("fields missing or to spare")
        << QByteArray("SURNAME,NAME,GROUP\nA,a\nB,b,Staff,extra\n") << qint64(1) << "UTF-8"
        << QStringList{"2:2|A|a||", "3:3|B|b|Staff|"}
        << QStringList{"2: The row has 2 fields where the header has 3.", "2: GROUP is empty.",
                       "3: The row has 4 fields where the header has 3."};
    // An unclosed quote takes the rest of the file into one field. Only the rows before it are
    // shown, and the problem names the line where the quote opened.
    QTest::newRow("quote never closed")
        << QByteArray("SURNAME,NAME,GROUP\nA,a,Staff\nB,\"b\n,Staff\n") << qint64(1) << "UTF-8"
        << QStringList{"2:2|A|a|Staff|"}
        << QStringList{"3: A field that opens with a double quote is never closed."};
    // Stored as typed or refused: encodings, control characters, empty names and groups.
    QTest::newRow("Windows-1250: the line that is not UTF-8 said, a byte without a character refused")
        << QByteArray("SURNAME,NAME,GROUP\nA,a,Staff\nB\x81,b,Staff\n\xA3\xF3" "d\x9F,c,Staff\n") << qint64(1)
        << "Windows-1250 (line 3 is not UTF-8)"
        << QStringList{"2:2|A|a|Staff|", QStringLiteral("3:3|B\u0081|b|Staff|"), QStringLiteral("4:4|Łódź|c|Staff|")}
        << QStringList{"3: SURNAME: the byte 0x81 has no character in Windows-1250, which the file is read as "
                       "(line 3 is not UTF-8)."};
    // A file read as Windows-1250 whose fields hold UTF-8 sequences shows them misread in the
    // preview and refuses each such row.
    QTest::newRow("mixed encodings: the UTF-8 row refused, never stored as mojibake")
        << QByteArray("SURNAME,NAME,GROUP,INFO\n\xC5\x81\xC3\xB3" "d\xC5\xBA,Ewa,Staff,\nW\xF3jcik,Jan,Staff,"
                      "\xE2\x80\x9Ehi\xE2\x80\x9D\n")
        << qint64(1) << "Windows-1250 (line 3 is not UTF-8)"
        << QStringList{QStringLiteral("2:2|Ĺ\u0081ĂłdĹş|Ewa|Staff|"), QStringLiteral("3:3|Wójcik|Jan|Staff|â€žhiâ€ť")}
        << QStringList{"2: SURNAME is written in UTF-8, but the file is read as Windows-1250 (line 3 is not "
                       "UTF-8): save the whole file in one encoding.",
                       "3: INFO is written in UTF-8, but the file is read as Windows-1250 (line 3 is not UTF-8): "
                       "save the whole file in one encoding."};
    QTest::newRow("control characters, line breaks in INFO only")
        << QByteArrayLiteral("SURNAME,NAME,GROUP,INFO\nA\tB,a,Staff,\nC,c\x00,Staff,\nD,d, Staff\x7F,\n"
                             "E,e,Staff,\"two\r\nlines\"\nF,\"\x01\",Staff,\nG,g,Staff,tab\there\n")
        << qint64(1) << "UTF-8"
        << QStringList{"2:2|A\tB|a|Staff|", QStringLiteral("3:3|C|c\u0000|Staff|"),
                       QStringLiteral("4:4|D|d|Staff\u007F|"), "5:5|E|e|Staff|two\r\nlines",
                       QStringLiteral("7:6|F|\u0001|Staff|"), "8:7|G|g|Staff|tab\there"}
        << QStringList{"2: SURNAME holds the control character U+0009 (TAB).",
                       "3: NAME holds the control character U+0000 (NUL).",
                       "4: GROUP holds the control character U+007F.",
                       "4: No group is named \"Staff\u007F\".",
                       "7: NAME holds the control character U+0001.",
                       "8: INFO holds the control character U+0009 (TAB)."};
    // Fields of spaces trim to empty. A row is refused only when SURNAME and NAME are both empty,
    // and an empty GROUP is refused although a group with an empty name exists.
    QTest::newRow("no name at all, empty group though a group has an empty name")
        << QByteArray("SURNAME,NAME,GROUP\n , ,Staff\nA,,Staff\n,b,Staff\nC,c,\n") << qint64(1) << "UTF-8"
        << QStringList{"2:2|||Staff|", "3:3|A||Staff|", "4:4||b|Staff|", "5:5|C|c||"}
        << QStringList{"2: SURNAME and NAME are both empty.", "5: GROUP is empty."};
    // Import removes one leading apostrophe, the guard that export adds, and keeps any further
    // one.
    QTest::newRow("an export's formula guard taken off")
        << QByteArray("SURNAME,NAME,GROUP,INFO\n'=1+1,'@SUM(1),Staff,'-2+3\n''=2+2,'+48,Staff,'plain\n")
        << qint64(1) << "UTF-8"
        << QStringList{"2:2|=1+1|@SUM(1)|Staff|-2+3", "3:3|'=2+2|+48|Staff|'plain"} << QStringList{};
    QTest::newRow("empty file") << QByteArray("\xEF\xBB\xBF") << qint64(1) << "UTF-8" << QStringList{}
                                << QStringList{"1: The file is empty: it needs a header row with the columns "
                                               "SURNAME, NAME and GROUP."};
    // A blank line after the header is not a user.
    QTest::newRow("header only") << QByteArray("SURNAME,NAME,GROUP\r\n\r\n") << qint64(1) << "UTF-8"
                                 << QStringList{}
                                 << QStringList{"1: The file holds no users below its header row."};
}

void TestUserImport::previewAndOutcome()
{
    QFETCH(QByteArray, csv);
    QFETCH(qint64, largest);
    QFETCH(QString, encoding);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, problems);
    TableFolder folder;
    prepare(folder, largest);
    Table groups(folder.groups());
    groups.open();
    Table users(folder.users());
    users.open();
    // The record count and the table file's bytes are taken before the preview, so a refused
    // import can be shown to change neither.
    const int before = users.recordCount();
    const QByteArray bytesBefore = fileBytes(folder.users());

    // The preview works on the bytes in memory and the group names, and does not write to the
    // table.
    const exchange::ImportPreview preview =
        exchange::previewUserImport(csv, users, exchange::groupNames(groups));
    QCOMPARE(preview.encodingText(), encoding);
    QCOMPARE(shownRows(preview), rows);
    QCOMPARE(shownProblems(preview), problems);
    // canImport holds exactly when there are no problems, so the problems column decides which
    // path below runs.
    QCOMPARE(preview.canImport(), problems.isEmpty());

    if (!problems.isEmpty()) {
        // Importing a preview that has problems throws, and the checks after it show no record was
        // added and the file on disk is byte for byte the same.
        QVERIFY_THROWS_EXCEPTION(PlatformError, exchange::importUsers(users, preview));
        QCOMPARE(users.recordCount(), before);
        QCOMPARE(fileBytes(folder.users()), bytesBefore);
        return;
    }
    // The return value is the number of users added, one per preview row.
    QCOMPARE(exchange::importUsers(users, preview), rows.size());
    QCOMPARE(storedUsers(users, before), withoutLines(rows));
    users.setRecNo(1);
    // Record 1 is checked after the new records, to show the import appended rather than rewrote
    // earlier records.
    QCOMPARE(users.fieldByName(QStringLiteral("INDEX")).asInteger(), 2); // earlier users untouched
    QCOMPARE(users.fieldByName(QStringLiteral("INFO")).asString(), QStringLiteral("kept"));
}

void TestUserImport::failedAppendLeavesTableAsItWas_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("fromFile"); // the command line's way: the table opened for appending alone
    // Memos, records and count: a write and a flush each.
    for (const bool fromFile : {false, true}) {
        // Both ways run every fail step from 1 to 8, so each write and flush of the append fails
        // once in one of the data rows.
        for (int failAt = 1; failAt <= 8; ++failAt)
            QTest::addRow("%sstep %d", fromFile ? "from a file, " : "", failAt) << failAt << fromFile;
    }
}

void TestUserImport::failedAppendLeavesTableAsItWas()
{
    QFETCH(int, failAt);
    QFETCH(bool, fromFile);
    TableFolder folder;
    // Three users with largest 7, so the retry below must store numbers 8 and 9.
    prepare(folder, 7);
    Table groups(folder.groups());
    groups.open();
    Table users(folder.users());
    if (fromFile)
        users.openForAppend();
    else
        users.open();
    // The table and memo files are read before anything is written, so each failure can be
    // compared against them byte for byte.
    const QByteArray table = fileBytes(folder.users());
    const QByteArray memo = fileBytes(folder.path(QStringLiteral("osoby.dbt")));
    const QByteArray csv = "SURNAME,NAME,GROUP,INFO\nA,a,Staff,one\nB,b,Guests,two\n";
    const QString file = folder.path(QStringLiteral("new.csv"));
    writeFileBytes(file, csv);
    // The preview is made before the failing writer is installed, so only the import step meets
    // the failure.
    const exchange::ImportPreview preview =
        exchange::previewUserImport(csv, users, exchange::groupNames(groups));
    QVERIFY(preview.canImport());
    // Each call reads the group names again and, for the file way, checks the file again, so the
    // retry after a failure does not reuse a summary from before it.
    const auto import = [&] {
        const QSet<QString> names = exchange::groupNames(groups);
        return fromFile ? exchange::importUsersFromFile(users, file, names,
                                                        exchange::checkUserImportFile(file, users, names))
                        : exchange::importUsers(users, preview);
    };

    CountingWriter writer;
    writer.failAt = failAt;
    // From here on the table's writes go through the counting writer, which is set to fail at step
    // failAt.
    users.setFileWriter(&writer);
    QVERIFY_THROWS_EXCEPTION(PlatformError, import());
    QCOMPARE(fileBytes(folder.users()), table);
    QCOMPARE(fileBytes(folder.path(QStringLiteral("osoby.dbt"))), memo);
    // A table opened for appending alone reports 0 records here; one opened fully still reports
    // the three earlier users after the failure.
    QCOMPARE(users.recordCount(), fromFile ? 0 : 3);

    // Without the failing writer, the same open Table must import both users, so a failed append
    // leaves no state that blocks a second try.
    users.setFileWriter(nullptr);
    QCOMPARE(import(), 2);
    users.close();
    // A fresh Table reads what reached the files, not what the importing Table may still hold.
    Table stored(folder.users());
    stored.open();
    QCOMPARE(storedUsers(stored, 3), (QStringList{"8|A|a|Staff|one", "9|B|b|Guests|two"}));
}

QTEST_GUILESS_MAIN(TestUserImport)
#include "TestUserImport.moc"
