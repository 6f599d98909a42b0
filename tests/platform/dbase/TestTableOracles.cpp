// Independent dBASE readers (Perl XBase, Python dbfread) read our tables, and we read a table
// Perl XBase wrote: the same values, memos and logicals included.
#include "OracleReaders.h"
#include "TableFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <QtEndian>

namespace {

// Our three tables with Polish text, memos of one and several blocks, logicals and a deleted record.
void fill(const TableFolder &folder)
{
    {
        // The inner block ends the life of users before the groups and readers tables are opened
        // and filled.
        auto users = usersWith(folder, 0);
        // Polish letters must pass through Windows-1250, and the CR LF pair inside the memo must
        // come back unchanged from every reader.
        addUser(*users, {1, QStringLiteral("Żółkiewski"), QStringLiteral("Łukasz"), QStringLiteral("Group 1"),
                         0, QStringLiteral("Zażółć gęślą jaźń\r\nŹdźbło")});
        addUser(*users, {2, QStringLiteral("Gone"), {}, {}, 0, QStringLiteral("removed")});
        // Id 65535 and the 1300-character memo, much longer than the others, give the readers a
        // large number and a long memo.
        addUser(*users, {65535, QStringLiteral("Ćwik"), QStringLiteral("Ewa"),
                         QStringLiteral("Lack of assignment!"), 16, QString(1300, QLatin1Char('m'))});
        addUser(*users, {4, QStringLiteral("Empty"), {}, {}, 0, {}});
        // Record 2, the one added second with the surname Gone, is marked deleted; the readers'
        // rows are compared with ours while it is in that state.
        users->setRecNo(2);
        users->deleteRecord();
    }
    Table groups(folder.groups());
    groups.open();
    for (int id = 1; id <= 2; ++id) {
        groups.insert();
        groups.fieldByName(QStringLiteral("ID_grupy")).setAsInteger(id);
        groups.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Group %1").arg(id));
        // Group 2 gets an empty note, so one row has memo text and the other none.
        groups.fieldByName(QStringLiteral("NOTES"))
            .setAsString(id == 1 ? QStringLiteral("wejście") : QString());
        // Each group sets 96 logicals in a pattern shifted by its id: group 1 is true at P2, P5,
        // P8 and so on, group 2 at P1, P4, P7, so a reader that mixes up columns or rows shows a
        // difference.
        for (int right = 1; right <= 96; ++right)
            groups.fieldByName(QStringLiteral("P%1").arg(right)).setAsBoolean((right + id) % 3 == 0);
        groups.post();
    }
    Table readers(folder.readers());
    readers.open();
    readers.insert();
    readers.fieldByName(QStringLiteral("ID_CZYT")).setAsInteger(96);
    readers.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Reader 96"));
    readers.fieldByName(QStringLiteral("TIME")).setAsInteger(200);
    readers.fieldByName(QStringLiteral("MIEJSCE")).setAsString(QStringLiteral("Brama główna"));
    readers.fieldByName(QStringLiteral("PROX")).setAsBoolean(true);
    readers.fieldByName(QStringLiteral("EMULACJA")).setAsBoolean(false);
    readers.post();
}

} // namespace

class TestTableOracles : public QObject {
    Q_OBJECT

private slots:
    void othersReadOurTables_data();
    void othersReadOurTables();
    void weReadPerlXBaseTable();
};

void TestTableOracles::othersReadOurTables_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("table");
    // Every table is read by both external readers, giving six rows named after the reader and the
    // file.
    for (const char *table : {"osoby.dbf", "grupa.dbf", "sprzet.dbf"}) {
        QTest::addRow("Perl XBase %s", table) << "perl" << table;
        QTest::addRow("dbfread %s", table) << "python" << table;
    }
}

void TestTableOracles::othersReadOurTables()
{
    QFETCH(QString, reader);
    QFETCH(QString, table);
    TableFolder folder;
    fill(folder);
    const Oracle oracle = readerOracle(reader, folder.path(table), QStringLiteral("cp1250"));
    // An empty program means the reader or its library is absent, and missing then holds the
    // reason given for skipping.
    if (oracle.program.isEmpty())
        QSKIP(qPrintable(oracle.missing));
    const QList<QJsonArray> found = runOracle(oracle);
    // An empty result would let compareRows pass with nothing compared.
    QVERIFY(!found.isEmpty());
    compareRows(found, ourRows(folder.path(table)));
}

void TestTableOracles::weReadPerlXBaseTable()
{
    // Running perl with -MXBase -e1 only loads the module, which shows whether Perl XBase is
    // installed.
    if (!available(QStringLiteral("perl"), {QStringLiteral("-MXBase"), QStringLiteral("-e1")}))
        QSKIP("Perl XBase (libdbd-xbase-perl) is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.dbf"));
    QProcess perl;
    perl.start(QStringLiteral("perl"), {oraclesFolder() + QStringLiteral("xbase_write.pl"), path});
    QVERIFY(perl.waitForFinished(30000));
    QVERIFY2(perl.exitCode() == 0, perl.readAllStandardError().constData());
    // XBase records no language driver; the bytes it was given are Windows-1250.
    QByteArray bytes = fileBytes(path);
    // Byte 0 is the dBASE version byte and must hold the value XBase writes; byte 29, the language
    // driver field, is then set so that our reader decodes the text as Windows-1250.
    QCOMPARE(static_cast<uchar>(bytes[0]), uchar(0x83));
    bytes[29] = static_cast<char>(0xC8);
    writeFileBytes(path, bytes);

    Table table(path);
    table.open();
    QCOMPARE(table.recordCount(), 2); // the third is deleted
    // The field is looked up as number here and as NUMBER below, so these lookups do not depend on
    // case.
    QCOMPARE(table.fieldByName(QStringLiteral("number")).asInteger(), 1);
    QCOMPARE(table.fieldByName(QStringLiteral("SURNAME")).asString(), QStringLiteral("Wiśniewski"));
    QCOMPARE(table.fieldByName(QStringLiteral("ACTIVE")).asBoolean(), true);
    QCOMPARE(table.fieldByName(QStringLiteral("INFO")).asString(),
             QStringLiteral("Notatka ąę\r\ndruga linia"));
    // PRICE keeps its decimal text 12.50 as a string, while the second record's -3 reads as an
    // integer.
    QCOMPARE(table.fieldByName(QStringLiteral("PRICE")).asString(), QStringLiteral("12.50"));
    table.next();
    QCOMPARE(table.fieldByName(QStringLiteral("NUMBER")).asInteger(), 65535);
    QCOMPARE(table.fieldByName(QStringLiteral("ACTIVE")).asBoolean(), false);
    QCOMPARE(table.fieldByName(QStringLiteral("INFO")).asString(), QString(1200, QLatin1Char('x')));
    QCOMPARE(table.fieldByName(QStringLiteral("PRICE")).asInteger(), -3);

    // We write into their dBASE III table in its own format, and they read it back.
    table.edit();
    // edit() changes the current record, the second one after next(), which Perl returns at index
    // 1 with INFO in column 3.
    table.fieldByName(QStringLiteral("INFO")).setAsString(QStringLiteral("zmieniona ż"));
    table.post();
    table.insert();
    table.fieldByName(QStringLiteral("NUMBER")).setAsInteger(7);
    table.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Nowy"));
    table.fieldByName(QStringLiteral("ACTIVE")).setAsBoolean(true);
    table.fieldByName(QStringLiteral("INFO")).setAsString(QStringLiteral("dopisany"));
    table.fieldByName(QStringLiteral("PRICE")).setAsString(QStringLiteral("0.5"));
    table.post();
    table.close();
    const QList<QJsonArray> found =
        runOracle(readerOracle(QStringLiteral("perl"), path, QStringLiteral("cp1250")));
    // Two live records plus the inserted one make three; the deleted record is not among them.
    QCOMPARE(found.size(), 3);
    compareRows(found, ourRows(path));
    QCOMPARE(found[1][3].toString(), QStringLiteral("zmieniona ż"));
    QCOMPARE(found[2][3].toString(), QStringLiteral("dopisany"));
}

QTEST_GUILESS_MAIN(TestTableOracles)
#include "TestTableOracles.moc"
