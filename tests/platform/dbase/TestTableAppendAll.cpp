// Many records stored at once: all of them or none. A write that fails puts both files back byte for
// byte; a crash at any step leaves every earlier record readable and the new ones all there or none.
// The same for a table opened for appending alone, whose records go to the file a piece at a time.
#include "TableFixture.h"
#include "platform/base/PlatformError.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

const QList<UserRow> kNew = {{3, QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("G1"), 0,
                              QStringLiteral("first line\r\nsecond line")},
                             {4, QStringLiteral("Łukasz"), QStringLiteral("Żółć"), QStringLiteral("G2")},
                             {5, QStringLiteral("Long"), {}, {}, 0, QString(1500, QLatin1Char('m'))}};

// Memos of more than a megabyte in all: they reach the memo file in several pieces, the first ones
// while later records are still being made.
const QList<UserRow> kLarge = {{3, QStringLiteral("Big1"), {}, {}, 0, QString(360000, QLatin1Char('a'))},
                               {4, QStringLiteral("Big2"), {}, {}, 0, QString(360000, QLatin1Char('b'))},
                               {5, QStringLiteral("Big3"), {}, {}, 0, QString(360000, QLatin1Char('c'))},
                               {6, QStringLiteral("Small"), {}, {}, 0, QStringLiteral("x")}};

void fillFrom(Table &table, const QList<UserRow> &rows, int i)
{
    const UserRow &row = rows[i];
    table.fieldByName(QStringLiteral("NUMBER")).setAsInteger(row.number);
    table.fieldByName(QStringLiteral("SURNAME")).setAsString(row.surname);
    table.fieldByName(QStringLiteral("NAME")).setAsString(row.name);
    table.fieldByName(QStringLiteral("GROUP")).setAsString(row.group);
    table.fieldByName(QStringLiteral("INDEX")).setAsInteger(row.index);
    table.fieldByName(QStringLiteral("INFO")).setAsString(row.info);
}

void appendAll(Table &table, const QList<UserRow> &rows)
{
    table.appendRecords(int(rows.size()), [&](int i) { fillFrom(table, rows, i); });
}

QList<UserRow> withoutMemos(QList<UserRow> rows)
{
    for (UserRow &row : rows)
        row.info.clear();
    return rows;
}

// More than two megabytes of records with a memo on every fourth: opened for appending alone, the
// table writes pieces of records while pieces of memos are written too.
QList<UserRow> manyRows()
{
    QList<UserRow> rows;
    for (int i = 0; i < 16000; ++i)
        rows.append({3 + i,
                     QStringLiteral("M%1").arg(i),
                     {},
                     {},
                     0,
                     i % 4 == 0 ? QStringLiteral("memo %1 ").arg(i).repeated(8) : QString()});
    return rows;
}

enum class Kind { Memos, NoMemos, LargeMemos, ManyRecords };

QList<UserRow> rowsOf(Kind kind)
{
    static const QList<UserRow> many = manyRows();
    return kind == Kind::Memos        ? kNew
           : kind == Kind::NoMemos    ? withoutMemos(kNew)
           : kind == Kind::LargeMemos ? kLarge
                                      : many;
}

const char *nameOf(Kind kind)
{
    return kind == Kind::Memos        ? "memos"
           : kind == Kind::NoMemos    ? "no memos"
           : kind == Kind::LargeMemos ? "large memos"
                                      : "many records";
}

// forAppend: opened for appending alone (no rows held).
void openTable(Table &table, bool forAppend)
{
    if (forAppend)
        table.openForAppend();
    else
        table.open();
}

// The kinds each way of opening is tried with: many records only where they are written in pieces.
QList<Kind> kindsFor(bool forAppend)
{
    return forAppend ? QList<Kind>{Kind::Memos, Kind::NoMemos, Kind::LargeMemos, Kind::ManyRecords}
                     : QList<Kind>{Kind::Memos, Kind::NoMemos, Kind::LargeMemos};
}

QStringList surnames(const QString &path)
{
    Table table(path);
    table.open();
    QStringList found;
    for (table.first(); !table.eof(); table.next())
        found << table.fieldByName(QStringLiteral("SURNAME")).asString() + QLatin1Char('/') +
                     table.fieldByName(QStringLiteral("INFO")).asString().left(10);
    return found;
}

QStringList surnamesOf(const QList<UserRow> &rows)
{
    QStringList found;
    for (const UserRow &row : rows)
        found << row.surname + QLatin1Char('/') + row.info.left(10);
    return found;
}

const QList<UserRow> kStart = {{1, QStringLiteral("S1"), {}, {}, 0, QStringLiteral("m1")},
                               {2, QStringLiteral("S2")}};

// Two users; with leftover, bytes after the end mark that a crash left behind.
void prepare(const TableFolder &folder, bool leftover)
{
    {
        Table table(folder.users());
        table.open();
        for (const UserRow &row : kStart)
            addUser(table, row);
    }
    if (leftover)
        writeFileBytes(folder.users(), fileBytes(folder.users()) + QByteArray(300, 'x'));
}

struct Files {
    QByteArray table;
    QByteArray memo;
};

Files filesOf(const TableFolder &folder)
{
    return {fileBytes(folder.users()), fileBytes(folder.path(QStringLiteral("osoby.dbt")))};
}

// Records what each step of a write is: 'w' for a write, 'f' for a flush.
class StepRecorder : public dbf::FileWriter {
public:
    QByteArray steps;
    void write(QFile &file, qint64 position, QByteArrayView bytes) override
    {
        steps += 'w';
        dbf::FileWriter::write(file, position, bytes);
    }
    void flush(QFile &file) override
    {
        steps += 'f';
        dbf::FileWriter::flush(file);
    }
};

QByteArray stepsOfAppend(const QList<UserRow> &rows, bool forAppend)
{
    TableFolder folder;
    prepare(folder, false);
    StepRecorder writer;
    Table table(folder.users());
    openTable(table, forAppend);
    table.setFileWriter(&writer);
    appendAll(table, rows);
    return writer.steps;
}

} // namespace

class TestTableAppendAll : public QObject {
    Q_OBJECT

private slots:
    void appendsAfterAllAndShowsThemAtOnce();
    void failedFillLeavesFilesAsTheyWere_data();
    void failedFillLeavesFilesAsTheyWere();
    void failedStepPutsFilesBack_data();
    void failedStepPutsFilesBack();
    void crashLeavesAllOrNone_data();
    void crashLeavesAllOrNone();
    void fullDiskPutsFilesBack_data();
    void fullDiskPutsFilesBack();
};

void TestTableAppendAll::appendsAfterAllAndShowsThemAtOnce()
{
    TableFolder folder;
    prepare(folder, false);
    Table table(folder.users());
    table.open();
    // A pending edit is stored first.
    table.first();
    table.edit();
    table.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Edited"));
    QSignalSpy structure(&table, &Table::structureChanged);
    QSignalSpy data(&table, &Table::dataChanged);
    CountingWriter writer;
    table.setFileWriter(&writer);
    appendAll(table, kNew);
    QCOMPARE(structure.size(), 1);
    QCOMPARE(data.size(), 1);
    QCOMPARE(table.state(), Table::State::Browse);
    QCOMPARE(table.recordCount(), 5);
    QCOMPARE(table.recNo(), 5); // the last new record is current
    QCOMPARE(table.fieldByName(QStringLiteral("NUMBER")).asInteger(), 5);
    QCOMPARE(table.valueAt(4, table.fieldPosition(QStringLiteral("NAME"))).toString(),
             QStringLiteral("Żółć"));
    // The edit's record (write and flush), then memos, records and count once each, however many.
    QCOMPARE(writer.steps, 2 + 8);

    QStringList expected = surnamesOf(kStart);
    expected[0] = QStringLiteral("Edited/m1");
    expected += surnamesOf(kNew);
    // And the table goes on as before.
    addUser(table, {6, QStringLiteral("S6"), {}, {}, 0, QStringLiteral("m6")});
    table.close();
    QCOMPARE(surnames(folder.users()), expected + QStringList{QStringLiteral("S6/m6")});
}

void TestTableAppendAll::failedFillLeavesFilesAsTheyWere_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("failing"); // the record whose fill fails
    QTest::addColumn<bool>("forAppend");
    QTest::addColumn<int>("writes"); // before the failure and to put the files back
    QTest::newRow("memos: nothing written") << Kind::Memos << 2 << false << 0;
    // A piece of memos is on the disk when the last record fails: it is taken away again.
    QTest::newRow("large memos: pieces written") << Kind::LargeMemos << 3 << false << 2;
    QTest::newRow("for append, memos: nothing written") << Kind::Memos << 2 << true << 0;
    // A piece of memos and one of records, then the memo file's header, the table's date and count
    // and its end mark put back.
    QTest::newRow("for append, many records: pieces written") << Kind::ManyRecords << 15000 << true << 5;
}

void TestTableAppendAll::failedFillLeavesFilesAsTheyWere()
{
    QFETCH(Kind, kind);
    QFETCH(int, failing);
    QFETCH(bool, forAppend);
    QFETCH(int, writes);
    TableFolder folder;
    prepare(folder, false);
    const Files before = filesOf(folder);
    Table table(folder.users());
    openTable(table, forAppend);
    if (!forAppend)
        table.setRecNo(2);
    CountingWriter writer;
    table.setFileWriter(&writer);
    QList<UserRow> rows = rowsOf(kind);
    rows[failing].surname = QString(41, QLatin1Char('s')); // one more than the field holds
    QVERIFY_THROWS_EXCEPTION(PlatformError, appendAll(table, rows));
    QCOMPARE(writer.writes, writes);
    QCOMPARE(table.state(), Table::State::Browse);
    if (forAppend) {
        QCOMPARE(table.recordCount(), 0);
    } else {
        QCOMPARE(table.recordCount(), 2);
        QCOMPARE(table.recNo(), 2);
        QCOMPARE(table.fieldByName(QStringLiteral("SURNAME")).asString(), QStringLiteral("S2"));
    }
    QCOMPARE(filesOf(folder).table, before.table);
    QCOMPARE(filesOf(folder).memo, before.memo);

    // The same table stores them once the cause is gone.
    table.setFileWriter(nullptr);
    appendAll(table, rowsOf(kind));
    table.close();
    QCOMPARE(surnames(folder.users()), surnamesOf(kStart) + surnamesOf(rowsOf(kind)));
}

void TestTableAppendAll::failedStepPutsFilesBack_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("torn");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("leftover");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("forAppend");
    for (const bool forAppend : {false, true}) {
        for (const Kind kind : kindsFor(forAppend)) {
            const QByteArray steps = stepsOfAppend(rowsOf(kind), forAppend);
            for (int failAt = 1; failAt <= steps.size(); ++failAt) {
                const QString message = steps[failAt - 1] == 'w' ? QStringLiteral("injected write failure")
                                                                 : QStringLiteral("injected flush failure");
                for (const bool torn : {false, true}) {
                    for (const bool leftover : {false, true}) {
                        if (leftover && kind == Kind::LargeMemos)
                            continue; // what follows the rows is the same matter whatever the memos
                        QTest::addRow("%s%s step %d%s%s", forAppend ? "for append, " : "", nameOf(kind),
                                      failAt, torn ? " torn" : "", leftover ? " leftover" : "")
                            << failAt << torn << kind << leftover << message << forAppend;
                    }
                }
            }
        }
    }
}

void TestTableAppendAll::failedStepPutsFilesBack()
{
    QFETCH(int, failAt);
    QFETCH(bool, torn);
    QFETCH(Kind, kind);
    QFETCH(bool, leftover);
    QFETCH(QString, message);
    QFETCH(bool, forAppend);
    TableFolder folder;
    prepare(folder, leftover);
    const Files before = filesOf(folder);
    const QList<UserRow> rows = rowsOf(kind);
    Table table(folder.users());
    openTable(table, forAppend);
    CountingWriter writer;
    writer.failAt = failAt;
    writer.tornWrite = torn;
    table.setFileWriter(&writer);
    try {
        appendAll(table, rows);
        QFAIL("the append did not fail");
    } catch (const PlatformError &error) {
        QCOMPARE(error.message(), message);
    }
    QCOMPARE(filesOf(folder).table, before.table);
    QCOMPARE(filesOf(folder).memo, before.memo);
    QCOMPARE(table.recordCount(), forAppend ? 0 : 2);

    // The same table stores them once the cause is gone.
    table.setFileWriter(nullptr);
    appendAll(table, rows);
    table.close();
    QCOMPARE(surnames(folder.users()), surnamesOf(kStart) + surnamesOf(rows));
}

void TestTableAppendAll::crashLeavesAllOrNone_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("torn");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("forAppend");
    for (const bool forAppend : {false, true}) {
        for (const Kind kind : {Kind::Memos, Kind::LargeMemos, Kind::ManyRecords}) {
            if (kind == Kind::ManyRecords && !forAppend)
                continue;
            const auto steps = int(stepsOfAppend(rowsOf(kind), forAppend).size());
            const QByteArray name = (forAppend ? "for append, " : "") + QByteArray(nameOf(kind));
            for (int failAt = 1; failAt <= steps; ++failAt) {
                QTest::addRow("%s step %d", name.constData(), failAt) << failAt << false << kind << forAppend;
                QTest::addRow("%s step %d torn", name.constData(), failAt)
                    << failAt << true << kind << forAppend;
            }
        }
    }
}

void TestTableAppendAll::crashLeavesAllOrNone()
{
    QFETCH(int, failAt);
    QFETCH(bool, torn);
    QFETCH(Kind, kind);
    QFETCH(bool, forAppend);
    const QList<UserRow> rows = rowsOf(kind);
    TableFolder folder;
    prepare(folder, false);
    {
        Table table(folder.users());
        openTable(table, forAppend);
        CountingWriter writer;
        writer.failAt = failAt;
        writer.tornWrite = torn;
        writer.crashed = true; // nothing is put back
        table.setFileWriter(&writer);
        QVERIFY_THROWS_EXCEPTION(PlatformError, appendAll(table, rows));
    }
    const QStringList found = surnames(folder.users());
    const QStringList none = surnamesOf(kStart);
    const QStringList all = none + surnamesOf(rows);
    QVERIFY2(found == none || found == all, qPrintable(found.join(QStringLiteral(", "))));

    QProcess check;
    check.start(QStringLiteral(DORVANE_BIN_DIR "/dorvane-tables"), {QStringLiteral("check"), folder.users()});
    QVERIFY(check.waitForFinished(30000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());

    Table table(folder.users());
    table.open();
    addUser(table, {9, QStringLiteral("S9"), {}, {}, 0, QStringLiteral("m9")});
    table.close();
    QCOMPARE(surnames(folder.users()), found + QStringList{QStringLiteral("S9/m9")});
}

void TestTableAppendAll::fullDiskPutsFilesBack_data()
{
    QTest::addColumn<QString>("full"); // the file that cannot grow
    QTest::newRow("table file") << "osoby.dbf";
    QTest::newRow("memo file") << "osoby.dbt";
}

void TestTableAppendAll::fullDiskPutsFilesBack()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, full);
    TableFolder folder;
    prepare(folder, false);
    Table table(folder.users());
    table.open();
    // The limit holds for every file: for the table file to be the one that cannot grow, it must
    // be larger than the memo file will be.
    for (int number = 3; full == QLatin1String("osoby.dbf") && number < 60; ++number)
        addUser(table, {number, QStringLiteral("S%1").arg(number)});
    const int count = table.recordCount();
    const Files before = filesOf(folder);
    QString message;
    {
        // Room for a few bytes only: the write is cut short, then refused.
        const FileSizeLimit limit(QFileInfo(folder.path(full)).size() + 10);
        try {
            appendAll(table, kNew);
        } catch (const PlatformError &error) {
            message = error.message();
        }
    }
    QCOMPARE(message, QStringLiteral("Cannot write to %1: File too large.").arg(full));
    QCOMPARE(filesOf(folder).table, before.table);
    QCOMPARE(filesOf(folder).memo, before.memo);
    QCOMPARE(table.recordCount(), count);
#else
    QSKIP("needs a file size limit");
#endif
}

QTEST_GUILESS_MAIN(TestTableAppendAll)
#include "TestTableAppendAll.moc"
