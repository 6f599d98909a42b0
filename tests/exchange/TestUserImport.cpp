// Users from CSV files: each file's preview (every row as it would be stored, every error with its
// line) and what the import then leaves in the users table.
#include "exchange/UserImport.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "platform/dbase/TableFixture.h"

#include <QTest>

namespace {

const QString kTwoWaysLong = QString(40, QLatin1Char('w'));

// The groups, and users numbered 1, largest and 3 (largest > 3) or 1 only.
void prepare(const TableFolder &folder, qint64 largest)
{
    Table groups(folder.groups());
    groups.open();
    for (const char *name : {"Staff", "Guests", "Zarząd"}) {
        groups.insert();
        groups.fieldByName(QStringLiteral("NAME")).setAsString(QString::fromUtf8(name));
        groups.post();
    }
    Table users(folder.users());
    users.open();
    addUser(users, {1, QStringLiteral("First"), {}, QStringLiteral("Staff"), 2, QStringLiteral("kept")});
    if (largest > 3) {
        addUser(users, {int(largest), QStringLiteral("Largest")});
        addUser(users, {3, QStringLiteral("Third")});
    }
}

QStringList shownRows(const exchange::ImportPreview &preview)
{
    QStringList rows;
    for (const exchange::ImportRow &row : preview.rows)
        rows << QStringLiteral("%1:%2|%3|%4|%5|%6")
                    .arg(row.line)
                    .arg(row.number)
                    .arg(row.surname, row.name, row.group, row.info);
    return rows;
}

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
    for (int recNo = skip + 1; recNo <= users.recordCount(); ++recNo) {
        users.setRecNo(recNo);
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

class TestUserImport : public QObject {
    Q_OBJECT

private slots:
    void previewAndOutcome_data();
    void previewAndOutcome();
    void failedAppendLeavesTableAsItWas_data();
    void failedAppendLeavesTableAsItWas();
};

void TestUserImport::previewAndOutcome_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<qint64>("largest");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("rows");     // "line:NUMBER|SURNAME|NAME|GROUP|INFO"
    QTest::addColumn<QStringList>("problems"); // "line: text"; none means the rows are imported

    QTest::newRow("comma, BOM, CR LF, numbered after the largest")
        << QByteArray(
               "\xEF\xBB\xBFSURNAME,NAME,GROUP,INFO\r\nNowak,Anna,Staff,desk 4\r\nKowalski,Jan,Guests,\r\n")
        << qint64(7) << "UTF-8" << QStringList{"2:8|Nowak|Anna|Staff|desk 4", "3:9|Kowalski|Jan|Guests|"}
        << QStringList{};
    QTest::newRow("semicolon, Windows-1250, any column order and case, other columns ignored")
        << QByteArray("group;Phone;Name;surname\r\nZarz\xB9\x64;555;\xA3ucja; \xAF\xF3\xB3w \r\n")
        << qint64(1) << "Windows-1250" << QStringList{QStringLiteral("2:2|Żółw|Łucja|Zarząd|")}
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
    QTest::newRow("longest text that fits")
        << ("SURNAME,NAME,GROUP\n" + kTwoWaysLong.toLatin1() + ",x,Staff\n") << qint64(1) << "UTF-8"
        << QStringList{"2:2|" + kTwoWaysLong + "|x|Staff|"} << QStringList{};
    QTest::newRow("last number that fits")
        << QByteArray("SURNAME,NAME,GROUP\nA,a,Staff\nB,b,Staff\n") << qint64(65533) << "UTF-8"
        << QStringList{"2:65534|A|a|Staff|", "3:65535|B|b|Staff|"} << QStringList{};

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
    QTest::newRow("fields missing or to spare")
        << QByteArray("SURNAME,NAME,GROUP\nA,a\nB,b,Staff,extra\n") << qint64(1) << "UTF-8"
        << QStringList{"2:2|A|a||", "3:3|B|b|Staff|"}
        << QStringList{"2: The row has 2 fields where the header has 3.", "2: GROUP is empty.",
                       "3: The row has 4 fields where the header has 3."};
    QTest::newRow("quote never closed")
        << QByteArray("SURNAME,NAME,GROUP\nA,a,Staff\nB,\"b\n,Staff\n") << qint64(1) << "UTF-8"
        << QStringList{"2:2|A|a|Staff|"}
        << QStringList{"3: A field that opens with a double quote is never closed."};
    QTest::newRow("empty file") << QByteArray("\xEF\xBB\xBF") << qint64(1) << "UTF-8" << QStringList{}
                                << QStringList{"1: The file is empty: it needs a header row with the columns "
                                               "SURNAME, NAME and GROUP."};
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
    const int before = users.recordCount();
    const QByteArray bytesBefore = fileBytes(folder.users());

    const exchange::ImportPreview preview =
        exchange::previewUserImport(csv, users, exchange::groupNames(groups));
    QCOMPARE(preview.encoding, encoding);
    QCOMPARE(shownRows(preview), rows);
    QCOMPARE(shownProblems(preview), problems);
    QCOMPARE(preview.canImport(), problems.isEmpty());

    if (!problems.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(PlatformError, exchange::importUsers(users, preview));
        QCOMPARE(users.recordCount(), before);
        QCOMPARE(fileBytes(folder.users()), bytesBefore);
        return;
    }
    QCOMPARE(exchange::importUsers(users, preview), rows.size());
    QCOMPARE(storedUsers(users, before), withoutLines(rows));
    users.setRecNo(1);
    QCOMPARE(users.fieldByName(QStringLiteral("INDEX")).asInteger(), 2); // earlier users untouched
    QCOMPARE(users.fieldByName(QStringLiteral("INFO")).asString(), QStringLiteral("kept"));
}

void TestUserImport::failedAppendLeavesTableAsItWas_data()
{
    QTest::addColumn<int>("failAt");
    // Memos, records and count: a write and a flush each.
    for (int failAt = 1; failAt <= 8; ++failAt)
        QTest::addRow("step %d", failAt) << failAt;
}

void TestUserImport::failedAppendLeavesTableAsItWas()
{
    QFETCH(int, failAt);
    TableFolder folder;
    prepare(folder, 7);
    Table groups(folder.groups());
    groups.open();
    Table users(folder.users());
    users.open();
    const QByteArray table = fileBytes(folder.users());
    const QByteArray memo = fileBytes(folder.path(QStringLiteral("osoby.dbt")));
    const exchange::ImportPreview preview = exchange::previewUserImport(
        "SURNAME,NAME,GROUP,INFO\nA,a,Staff,one\nB,b,Guests,two\n", users, exchange::groupNames(groups));
    QVERIFY(preview.canImport());

    CountingWriter writer;
    writer.failAt = failAt;
    users.setFileWriter(&writer);
    QVERIFY_THROWS_EXCEPTION(PlatformError, exchange::importUsers(users, preview));
    QCOMPARE(fileBytes(folder.users()), table);
    QCOMPARE(fileBytes(folder.path(QStringLiteral("osoby.dbt"))), memo);
    QCOMPARE(users.recordCount(), 3);

    users.setFileWriter(nullptr);
    QCOMPARE(exchange::importUsers(users, preview), 2);
    QCOMPARE(storedUsers(users, 3), (QStringList{"8|A|a|Staff|one", "9|B|b|Guests|two"}));
}

QTEST_GUILESS_MAIN(TestUserImport)
#include "TestUserImport.moc"
