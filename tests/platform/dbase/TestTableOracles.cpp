// Independent dBASE readers (Perl XBase, Python dbfread) read our tables, and we read a table
// Perl XBase wrote: the same values, memos and logicals included.
#include "TableFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <QtEndian>

namespace {

const QString kOracles = QStringLiteral(DORVANE_SOURCE_DIR "/tests/platform/dbase/oracles/");

struct Oracle {
    QString program;
    QStringList arguments;
};

bool available(const QString &program, const QStringList &probe)
{
    QProcess process;
    process.start(program, probe);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QList<QJsonArray> runOracle(const Oracle &oracle)
{
    QProcess process;
    process.start(oracle.program, oracle.arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(oracle.program), process.readAllStandardError().constData());
        return {};
    }
    QList<QJsonArray> rows;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            rows.append(QJsonDocument::fromJson(line).array());
    }
    return rows;
}

// Numbers compare as doubles whether a reader prints 5 or 5.0.
QJsonValue normalised(const QJsonValue &value)
{
    return value.isDouble() ? QJsonValue(value.toDouble()) : value;
}

QJsonValue jsonOf(const QVariant &value)
{
    if (!value.isValid())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString();
    }
}

// Our view of every live record, memo texts included.
QList<QJsonArray> ourRows(const QString &path)
{
    Table table(path);
    table.open();
    QList<QJsonArray> rows;
    for (int recNo = 1; recNo <= table.recordCount(); ++recNo) {
        QJsonArray row;
        for (int position = 1; position <= table.fieldCount(); ++position)
            row.append(jsonOf(table.valueAt(recNo, position)));
        rows.append(row);
    }
    return rows;
}

void compareRows(const QList<QJsonArray> &found, const QList<QJsonArray> &expected)
{
    QCOMPARE(found.size(), expected.size());
    for (int i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].size(), expected[i].size());
        for (int j = 0; j < found[i].size(); ++j) {
            QVERIFY2(
                normalised(found[i][j]) == normalised(expected[i][j]),
                qPrintable(
                    QStringLiteral("record %1 field %2: %3 instead of %4")
                        .arg(i + 1)
                        .arg(j + 1)
                        .arg(QString::fromUtf8(
                                 QJsonDocument(QJsonArray{found[i][j]}).toJson(QJsonDocument::Compact)),
                             QString::fromUtf8(
                                 QJsonDocument(QJsonArray{expected[i][j]}).toJson(QJsonDocument::Compact)))));
        }
    }
}

// Our three tables with Polish text, memos of one and several blocks, logicals and a deleted record.
void fill(const TableFolder &folder)
{
    {
        auto users = usersWith(folder, 0);
        addUser(*users, {1, QStringLiteral("Żółkiewski"), QStringLiteral("Łukasz"), QStringLiteral("Group 1"),
                         0, QStringLiteral("Zażółć gęślą jaźń\r\nŹdźbło")});
        addUser(*users, {2, QStringLiteral("Gone"), {}, {}, 0, QStringLiteral("removed")});
        addUser(*users, {65535, QStringLiteral("Ćwik"), QStringLiteral("Ewa"),
                         QStringLiteral("Lack of assignment!"), 16, QString(1300, QLatin1Char('m'))});
        addUser(*users, {4, QStringLiteral("Empty"), {}, {}, 0, {}});
        users->setRecNo(2);
        users->deleteRecord();
    }
    Table groups(folder.groups());
    groups.open();
    for (int id = 1; id <= 2; ++id) {
        groups.insert();
        groups.fieldByName(QStringLiteral("ID_grupy")).setAsInteger(id);
        groups.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Group %1").arg(id));
        groups.fieldByName(QStringLiteral("NOTES"))
            .setAsString(id == 1 ? QStringLiteral("wejście") : QString());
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
    for (const char *table : {"osoby.dbf", "grupa.dbf", "sprzet.dbf"}) {
        QTest::addRow("Perl XBase %s", table) << "perl" << table;
        QTest::addRow("dbfread %s", table) << "python" << table;
    }
}

void TestTableOracles::othersReadOurTables()
{
    QFETCH(QString, reader);
    QFETCH(QString, table);
    Oracle oracle;
    if (reader == QLatin1String("perl")) {
        if (!available(QStringLiteral("perl"),
                       {QStringLiteral("-MXBase"), QStringLiteral("-MJSON::PP"), QStringLiteral("-e1")}))
            QSKIP("Perl XBase (libdbd-xbase-perl) is not installed");
        oracle.program = QStringLiteral("perl");
        oracle.arguments = {kOracles + QStringLiteral("xbase_read.pl")};
    } else {
        if (!available(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"), QStringLiteral("import dbfread")}))
            QSKIP("python3-dbfread is not installed");
        oracle.program = QStringLiteral("/usr/bin/python3");
        oracle.arguments = {kOracles + QStringLiteral("dbfread_read.py")};
    }
    TableFolder folder;
    fill(folder);
    oracle.arguments << folder.path(table) << QStringLiteral("cp1250");
    const QList<QJsonArray> found = runOracle(oracle);
    QVERIFY(!found.isEmpty());
    compareRows(found, ourRows(folder.path(table)));
}

void TestTableOracles::weReadPerlXBaseTable()
{
    if (!available(QStringLiteral("perl"), {QStringLiteral("-MXBase"), QStringLiteral("-e1")}))
        QSKIP("Perl XBase (libdbd-xbase-perl) is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.dbf"));
    QProcess perl;
    perl.start(QStringLiteral("perl"), {kOracles + QStringLiteral("xbase_write.pl"), path});
    QVERIFY(perl.waitForFinished(30000));
    QVERIFY2(perl.exitCode() == 0, perl.readAllStandardError().constData());
    // XBase records no language driver; the bytes it was given are Windows-1250.
    QByteArray bytes = fileBytes(path);
    QCOMPARE(static_cast<uchar>(bytes[0]), uchar(0x83));
    bytes[29] = static_cast<char>(0xC8);
    writeFileBytes(path, bytes);

    Table table(path);
    table.open();
    QCOMPARE(table.recordCount(), 2); // the third is deleted
    QCOMPARE(table.fieldByName(QStringLiteral("number")).asInteger(), 1);
    QCOMPARE(table.fieldByName(QStringLiteral("SURNAME")).asString(), QStringLiteral("Wiśniewski"));
    QCOMPARE(table.fieldByName(QStringLiteral("ACTIVE")).asBoolean(), true);
    QCOMPARE(table.fieldByName(QStringLiteral("INFO")).asString(),
             QStringLiteral("Notatka ąę\r\ndruga linia"));
    QCOMPARE(table.fieldByName(QStringLiteral("PRICE")).asString(), QStringLiteral("12.50"));
    table.next();
    QCOMPARE(table.fieldByName(QStringLiteral("NUMBER")).asInteger(), 65535);
    QCOMPARE(table.fieldByName(QStringLiteral("ACTIVE")).asBoolean(), false);
    QCOMPARE(table.fieldByName(QStringLiteral("INFO")).asString(), QString(1200, QLatin1Char('x')));
    QCOMPARE(table.fieldByName(QStringLiteral("PRICE")).asInteger(), -3);

    // We write into their dBASE III table in its own format, and they read it back.
    table.edit();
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
        runOracle({QStringLiteral("perl"),
                   {kOracles + QStringLiteral("xbase_read.pl"), path, QStringLiteral("cp1250")}});
    QCOMPARE(found.size(), 3);
    compareRows(found, ourRows(path));
    QCOMPARE(found[1][3].toString(), QStringLiteral("zmieniona ż"));
    QCOMPARE(found[2][3].toString(), QStringLiteral("dopisany"));
}

QTEST_GUILESS_MAIN(TestTableOracles)
#include "TestTableOracles.moc"
