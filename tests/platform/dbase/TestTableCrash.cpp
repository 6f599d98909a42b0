// A crash at any write or flush of a post: the step fails (optionally after writing half its
// bytes), the program stops, and the table is opened again. Every earlier post must be intact, the
// failed one stored whole or not at all, and no record may point at a memo that was not written.
#include "TableFixture.h"
#include "platform/base/PlatformError.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

using Rows = QList<QPair<QString, QString>>; // SURNAME, INFO of the live records

Rows readBack(const QString &path)
{
    Table table(path);
    table.open();
    Rows rows;
    for (table.first(); !table.eof(); table.next())
        rows.append({table.fieldByName(QStringLiteral("SURNAME")).asString(),
                     table.fieldByName(QStringLiteral("INFO")).asString()});
    return rows;
}

QString show(const Rows &rows)
{
    QStringList parts;
    for (const auto &row : rows)
        parts << row.first + QLatin1Char('/') + row.second.left(12);
    return parts.join(QStringLiteral(", "));
}

// The posts of the scenario, each with the rows it leaves behind.
const QString kLongMemo = QString(1500, QLatin1Char('L'));

void editFirst(Table &table)
{
    table.first();
    table.edit();
    table.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("X1"));
    table.fieldByName(QStringLiteral("INFO")).setAsString(kLongMemo);
    table.post();
}

void insertThird(Table &table)
{
    addUser(table, {3, QStringLiteral("S3"), {}, {}, 0, QStringLiteral("m3")});
}

void deleteSecond(Table &table)
{
    table.setRecNo(2);
    table.deleteRecord();
}

void editByMove(Table &table)
{
    table.first();
    table.edit();
    table.fieldByName(QStringLiteral("INFO")).setAsString(QStringLiteral("moved"));
    table.next();
}

struct Step {
    void (*run)(Table &);
    Rows after;
};

QList<Step> scenario()
{
    const QString x = QStringLiteral("X1");
    return {
        {editFirst, {{x, kLongMemo}, {QStringLiteral("S2"), QStringLiteral("m2")}}},
        {insertThird,
         {{x, kLongMemo},
          {QStringLiteral("S2"), QStringLiteral("m2")},
          {QStringLiteral("S3"), QStringLiteral("m3")}}},
        {deleteSecond, {{x, kLongMemo}, {QStringLiteral("S3"), QStringLiteral("m3")}}},
        {editByMove, {{x, QStringLiteral("moved")}, {QStringLiteral("S3"), QStringLiteral("m3")}}},
    };
}

const Rows kStart = {{QStringLiteral("S1"), QStringLiteral("m1")},
                     {QStringLiteral("S2"), QStringLiteral("m2")}};

void prepare(const TableFolder &folder)
{
    auto table = usersWith(folder, 0);
    addUser(*table, {1, QStringLiteral("S1"), {}, {}, 0, QStringLiteral("m1")});
    addUser(*table, {2, QStringLiteral("S2"), {}, {}, 0, QStringLiteral("m2")});
}

int stepsOfScenario()
{
    TableFolder folder;
    prepare(folder);
    CountingWriter writer;
    Table table(folder.users());
    table.open();
    table.setFileWriter(&writer);
    for (const Step &step : scenario())
        step.run(table);
    return writer.steps;
}

} // namespace

class TestTableCrash : public QObject {
    Q_OBJECT

private slots:
    void failAtEveryStep_data();
    void failAtEveryStep();
    void failedPostCanBeRepeated();
    void shortWriteNamesItsCause_data();
    void shortWriteNamesItsCause();
};

void TestTableCrash::failAtEveryStep_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("torn");
    const int steps = stepsOfScenario();
    QVERIFY(steps >= 20); // memo, record and header writes and flushes of four posts
    for (int failAt = 1; failAt <= steps; ++failAt) {
        QTest::addRow("step %d", failAt) << failAt << false;
        QTest::addRow("step %d torn", failAt) << failAt << true;
    }
}

void TestTableCrash::failAtEveryStep()
{
    QFETCH(int, failAt);
    QFETCH(bool, torn);
    TableFolder folder;
    prepare(folder);
    const QList<Step> steps = scenario();
    int failed = -1;
    {
        CountingWriter writer;
        writer.failAt = failAt;
        writer.tornWrite = torn;
        Table table(folder.users());
        table.open();
        table.setFileWriter(&writer);
        for (int i = 0; i < steps.size() && failed < 0; ++i) {
            try {
                steps[i].run(table);
            } catch (const PlatformError &error) {
                QVERIFY(error.message().startsWith(QLatin1String("injected")));
                failed = i;
            }
        }
        // The program stops here: the table is dropped without any further write.
        table.setFileWriter(nullptr);
        CountingWriter refuseAll;
        refuseAll.failAt = 1;
        table.setFileWriter(&refuseAll);
    }
    QVERIFY(failed >= 0);

    const Rows before = failed == 0 ? kStart : steps[failed - 1].after;
    const Rows after = steps[failed].after;
    const Rows found = readBack(folder.users()); // every memo read too
    if (torn && failed == 0 && found != before && found != after) {
        // A record rewritten in place and cut short: only that record may be mixed.
        QCOMPARE(found.size(), before.size());
        QCOMPARE(found.mid(1), before.mid(1));
    } else {
        QVERIFY2(found == before || found == after,
                 qPrintable(QStringLiteral("found [%1], expected [%2] or [%3]")
                                .arg(show(found), show(before), show(after))));
    }

    // Nothing damaged: leftovers are only notes.
    QProcess check;
    check.start(QStringLiteral(DORVANE_BIN_DIR "/dorvane-tables"), {QStringLiteral("check"), folder.users()});
    QVERIFY(check.waitForFinished(30000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());

    // And the table goes on: a new record lands after the others, leftovers overwritten.
    {
        Table table(folder.users());
        table.open();
        addUser(table, {9, QStringLiteral("S9"), {}, {}, 0, QStringLiteral("m9")});
    }
    Rows expected = found;
    expected.append({QStringLiteral("S9"), QStringLiteral("m9")});
    QCOMPARE(readBack(folder.users()), expected);
}

void TestTableCrash::failedPostCanBeRepeated()
{
    // A post that fails keeps the edit: fixing the cause and posting again stores it once.
    TableFolder folder;
    prepare(folder);
    for (int failAt = 1; failAt <= 8; ++failAt) {
        Table table(folder.users());
        table.open();
        CountingWriter writer;
        writer.failAt = failAt;
        table.setFileWriter(&writer);
        table.insert();
        table.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("N%1").arg(failAt));
        table.fieldByName(QStringLiteral("INFO")).setAsString(QStringLiteral("memo %1").arg(failAt));
        QVERIFY_THROWS_EXCEPTION(PlatformError, table.post());
        QCOMPARE(table.state(), Table::State::Insert);
        table.setFileWriter(nullptr);
        table.post();
        QCOMPARE(table.state(), Table::State::Browse);
        QCOMPARE(table.recordCount(), 2 + failAt);
    }
    const Rows rows = readBack(folder.users());
    QCOMPARE(rows.size(), 10);
    for (int failAt = 1; failAt <= 8; ++failAt)
        QCOMPARE(rows[1 + failAt],
                 qMakePair(QStringLiteral("N%1").arg(failAt), QStringLiteral("memo %1").arg(failAt)));
}

void TestTableCrash::shortWriteNamesItsCause_data()
{
    QTest::addColumn<QString>("full"); // the file that cannot grow
    QTest::addColumn<QString>("memo"); // the new record's memo
    QTest::newRow("table file") << "osoby.dbf" << QString();
    QTest::newRow("memo file") << "osoby.dbt"
                               << "a new memo";
}

void TestTableCrash::shortWriteNamesItsCause()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, full);
    QFETCH(QString, memo);
    TableFolder folder;
    prepare(folder);
    {
        Table table(folder.users());
        table.open();
        table.insert();
        table.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("S3"));
        table.fieldByName(QStringLiteral("INFO")).setAsString(memo);
        // Room for a few bytes only: the write is cut short.
        QString message;
        {
            const FileSizeLimit limit(QFileInfo(folder.path(full)).size() + 10);
            try {
                table.post();
            } catch (const PlatformError &error) {
                message = error.message();
            }
        }
        QCOMPARE(message, QStringLiteral("Cannot write to %1: File too large.").arg(full));
        // The edit stays pending and the next post stores it.
        QCOMPARE(table.state(), Table::State::Insert);
        table.post();
    }
    Rows expected = kStart;
    expected.append({QStringLiteral("S3"), memo});
    QCOMPARE(readBack(folder.users()), expected);
#else
    QSKIP("needs a file size limit");
#endif
}

QTEST_GUILESS_MAIN(TestTableCrash)
#include "TestTableCrash.moc"
