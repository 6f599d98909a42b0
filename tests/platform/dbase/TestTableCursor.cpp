// The cursor and editing operations of Table, each as a script of operations run on a small users
// table, then checked against the cursor and against what the file holds on disk.
#include "TableFixture.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/FileStamp.h"
#include "platform/dbase/TableStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

namespace {

// The surnames of the live records as stored on disk (read without the lock).
QString storedSurnames(const QString &path)
{
    // A separate TableStore opened read-only shows what the file holds now, apart from the Table
    // under test, its cached rows and its edit buffer.
    dbf::TableStore store(path);
    store.open(dbf::DbfFile::Mode::ReadOnly);
    QStringList names;
    const int position = store.fieldPosition(QStringLiteral("SURNAME"));
    for (int row = 0; row < store.rowCount(); ++row) {
        // rowCount includes rows flagged deleted, so each row is checked and only live ones are
        // listed.
        if (!store.isDeleted(row))
            names << store.value(store.record(row), position).toString();
    }
    // Three live rows give "S1,S2,S3", no rows give "", and a blank surname leaves an empty entry,
    // so "insert; post" yields "S1,S2,S3,".
    return names.join(QLatin1Char(','));
}

// Turns the state into the text of the "state" column; "?" is returned only for a value outside
// the four listed cases.
const char *stateName(Table::State state)
{
    switch (state) {
    case Table::State::Inactive:
        return "Inactive";
    case Table::State::Browse:
        return "Browse";
    case Table::State::Edit:
        return "Edit";
    case Table::State::Insert:
        return "Insert";
    }
    return "?";
}

// Runs "op; op; ..." where op is first, next, prior, last, recno N, edit, insert, post, cancel,
// delete, refresh, set FIELD=VALUE, locate FIELD=VALUE, locatei FIELD=VALUE. Returns locate results.
QString run(Table &table, const QString &script)
{
    QStringList found;
    // SkipEmptyParts makes the empty script run nothing and lets a trailing ';' pass; each piece
    // is trimmed, so "next; prior" gives "next" and "prior".
    for (QString op : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        op = op.trimmed();
        // For "set SURNAME=X" the verb is "set", rest "SURNAME=X", field "SURNAME" and value "X";
        // for "recno 2" rest is "2" and field is also "2", but only the verbs that need field or
        // value read them.
        const QString verb = op.section(QLatin1Char(' '), 0, 0);
        const QString rest = op.section(QLatin1Char(' '), 1);
        const QString field = rest.section(QLatin1Char('='), 0, 0);
        // Section from 1 with no end keeps everything after the first '=', so a value that itself
        // holds '=' stays whole.
        const QString value = rest.section(QLatin1Char('='), 1);
        // Operations run in script order and locate results are appended in that order; an unknown
        // verb stops the whole run with qFatal, so a misspelled script cannot pass unnoticed.
        if (verb == QLatin1String("first"))
            table.first();
        else if (verb == QLatin1String("next"))
            table.next();
        else if (verb == QLatin1String("prior"))
            table.prior();
        else if (verb == QLatin1String("last"))
            table.last();
        else if (verb == QLatin1String("recno"))
            table.setRecNo(rest.toInt());
        else if (verb == QLatin1String("edit"))
            table.edit();
        else if (verb == QLatin1String("insert"))
            table.insert();
        else if (verb == QLatin1String("post"))
            table.post();
        else if (verb == QLatin1String("cancel"))
            table.cancel();
        else if (verb == QLatin1String("delete"))
            table.deleteRecord();
        else if (verb == QLatin1String("refresh"))
            table.refresh();
        else if (verb == QLatin1String("set"))
            table.fieldByName(field).setAsString(value);
        else if (verb == QLatin1String("locate"))
            found << (table.locate(field, value) ? QStringLiteral("yes") : QStringLiteral("no"));
        else if (verb == QLatin1String("locatei"))
            found << (table.locate(field, value, Qt::CaseInsensitive) ? QStringLiteral("yes")
                                                                      : QStringLiteral("no"));
        else
            qFatal("unknown operation %s", qPrintable(op));
    }
    // Results come back as "yes", "no" or "no,yes"; a script without a locate gives "".
    return found.join(QLatin1Char(','));
}

// Another program writing without the lock: replaces the first occurrence of `from` in place, the
// file keeping its size; with keepTime the modification time is set back to the nanosecond.
void overwriteBehindItsBack(const QString &path, const QByteArray &from, const QByteArray &to, bool keepTime)
{
    // The file is opened directly rather than through Table, so no table lock is taken.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The times before the write are kept so they can be put back afterwards.
    struct stat before {};
    QCOMPARE(::fstat(file.handle(), &before), 0);
    // readAll leaves the position at the end, hence the seek; only the first occurrence of `from`
    // is replaced.
    const qsizetype at = file.readAll().indexOf(from);
    QVERIFY(at >= 0);
    QVERIFY(file.seek(at));
    // Every caller passes `to` of the same length as `from` ("S2"/"X2", "note 2"/"memo 2", "S6543
    // "/"X6543 "), so the bytes are replaced in place and the size stays the same.
    QCOMPARE(file.write(to), to.size());
    // Flushing before futimens matters: buffered bytes written later, on close, would move the
    // modification time again after it had been set back.
    QVERIFY(file.flush());
    if (keepTime) {
        // futimens takes the access time first and the modification time second; both come from
        // the earlier fstat with their nanoseconds, so the file's times show no sign of the write.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::futimens(file.handle(), times), 0);
    }
}

// Another program appending a copy of the first record, its surname changed, and counting it.
void appendBehindItsBack(const QString &path, const QByteArray &surname, const QByteArray &newSurname)
{
    // The whole file is read, changed in memory and written back through the fixture helpers.
    QByteArray bytes = fileBytes(path);
    // The two lengths are read as little-endian 16-bit values, low byte first; bytes 0x41 and 0x01
    // would give 0x0141 = 321.
    const quint16 headerLength = quint16(uchar(bytes[8]) | uchar(bytes[9]) << 8);
    const quint16 recordLength = quint16(uchar(bytes[10]) | uchar(bytes[11]) << 8);
    // The file must end with the 0x1A end mark; it is chopped so the new record lands before it,
    // then added back after the record.
    QVERIFY(bytes.endsWith('\x1A'));
    bytes.chop(1);
    // The first record starts right after the header and spans recordLength bytes.
    QByteArray record = bytes.mid(headerLength, recordLength);
    const qsizetype at = record.indexOf(surname);
    QVERIFY(at >= 0);
    // Only newSurname.size() bytes are overwritten; the caller passes "S1" and "S4", equal
    // lengths, so the record keeps its length.
    record.replace(at, newSurname.size(), newSurname);
    bytes += record + '\x1A';
    // With three records byte 4 goes from 3 to 4; no carry goes into the higher bytes.
    bytes[4] = char(bytes[4] + 1); // a small count: the low byte is enough
    writeFileBytes(path, bytes);
}

// Waits until no later write could leave the file's times as they are now.
void waitUntilSettled(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // QTRY_VERIFY_WITH_TIMEOUT takes a new stamp on each try and fails the test if the stamp is
    // not settled within 10000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(dbf::FileStamp::of(file).isSettled(), 10000);
}

} // namespace

// Each private slot is one QTest test; a slot ending in _data supplies the rows for the slot of
// the same name without it.
class TestTableCursor : public QObject {
    Q_OBJECT

private slots:
    void operations_data();
    void operations();
    void unchangedEditWritesNothing();
    void emptyFieldsReadAsZeroEmptyFalse();
    void fieldNamesIgnoreCase_data();
    void fieldNamesIgnoreCase();
    void groupsFieldsByPosition();
    void refusedWritesChangeNothing_data();
    void refusedWritesChangeNothing();
    void polishLettersStoredAsWindows1250();
    void detachAndAttachNotifyOnce();
    void signalsFollowCountAndState();
    void secondOpenerIsRefused();
    void valueAtShowsEditBuffer();
    void operationsOnClosedTableFail();
    void refreshRereadsWhatAnotherWriterChanged_data();
    void refreshRereadsWhatAnotherWriterChanged();
    void largeTableReadsAndWritesAnywhere();
    void largeTableCutShortBehindItsBack();
};

void TestTableCursor::operations_data()
{
    // Each row sets the table up, runs a script through run(), then compares every column after it
    // with what the table and the file show.
    QTest::addColumn<int>("users"); // users S1..Sn before the script, cursor on the first
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<bool>("eof");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("current"); // SURNAME of the current record
    QTest::addColumn<QString>("stored");  // live SURNAMEs on disk, in table order
    QTest::addColumn<QString>("found");   // results of locate operations

    // moving
    QTest::newRow("empty table") << 0 << "" << 0 << true << true << "Browse"
                                 << ""
                                 << ""
                                 << "";
    // An empty table has recNo 0 with both eof and bof true, and next or prior keeps it so.
    QTest::newRow("empty: next and prior") << 0 << "next; prior" << 0 << true << true << "Browse"
                                           << ""
                                           << ""
                                           << "";
    QTest::newRow("open at first") << 3 << "" << 1 << false << true << "Browse"
                                   << "S1"
                                   << "S1,S2,S3"
                                   << "";
    QTest::newRow("next") << 3 << "next" << 2 << false << false << "Browse"
                          << "S2"
                          << "S1,S2,S3"
                          << "";
    // The first two nexts reach record 3; the third does not move and only sets eof.
    QTest::newRow("next past last keeps last") << 3 << "next; next; next" << 3 << true << false << "Browse"
                                               << "S3"
                                               << "S1,S2,S3"
                                               << "";
    // prior on record 1 does not move but sets bof.
    QTest::newRow("prior before first keeps first")
        << 3 << "next; prior; prior" << 1 << false << true << "Browse"
        << "S1"
        << "S1,S2,S3"
        << "";
    // last sets eof even though it lands on a record.
    QTest::newRow("last") << 3 << "last" << 3 << true << false << "Browse"
                          << "S3"
                          << "S1,S2,S3"
                          << "";
    QTest::newRow("recno") << 3 << "recno 2" << 2 << false << false << "Browse"
                           << "S2"
                           << "S1,S2,S3"
                           << "";
    // recNo 9 is past the count of 3, so the cursor stays on record 1 with bof still set from
    // opening.
    QTest::newRow("recno out of range stays") << 3 << "recno 9" << 1 << false << true << "Browse"
                                              << "S1"
                                              << "S1,S2,S3"
                                              << "";
    // moving off an edit
    QTest::newRow("changed edit stored by next")
        << 3 << "edit; set SURNAME=X; next" << 2 << false << false << "Browse"
        << "S2"
        << "X,S2,S3"
        << "";
    // Any move, whether next, prior, first or recno, stores a changed edit before leaving the
    // record.
    QTest::newRow("changed edit stored by prior")
        << 3 << "recno 2; edit; set SURNAME=X; prior" << 1 << false << false << "Browse"
        << "S1"
        << "S1,X,S3"
        << "";
    QTest::newRow("changed edit stored by first")
        << 3 << "last; edit; set SURNAME=X; first" << 1 << false << true << "Browse"
        << "S1"
        << "S1,S2,X"
        << "";
    QTest::newRow("changed edit stored by recno")
        << 3 << "edit; set SURNAME=X; recno 3" << 3 << false << false << "Browse"
        << "S3"
        << "X,S2,S3"
        << "";
    // Setting the old value back makes the edit unchanged, so the move writes nothing.
    QTest::newRow("edit back to the old value dropped")
        << 3 << "edit; set SURNAME=X; set SURNAME=S1; next" << 2 << false << false << "Browse"
        << "S2"
        << "S1,S2,S3"
        << "";
    QTest::newRow("cancel drops the edit")
        << 3 << "edit; set SURNAME=X; cancel" << 1 << false << true << "Browse"
        << "S1"
        << "S1,S2,S3"
        << "";
    QTest::newRow("post stores the edit")
        << 3 << "recno 2; edit; set SURNAME=X; post" << 2 << false << false << "Browse"
        << "X"
        << "S1,X,S3"
        << "";
    // post outside Edit and Insert leaves everything as it was.
    QTest::newRow("post in browse does nothing") << 3 << "post" << 1 << false << true << "Browse"
                                                 << "S1"
                                                 << "S1,S2,S3"
                                                 << "";
    // insert
    QTest::newRow("insert goes after all others")
        << 3 << "insert; set SURNAME=N; post" << 4 << false << false << "Browse"
        << "N"
        << "S1,S2,S3,N"
        << "";
    // A pending insert already has recNo 4 but reaches the disk only when posted or moved off.
    QTest::newRow("insert counts while pending")
        << 3 << "insert; set SURNAME=N" << 4 << false << false << "Insert"
        << "N"
        << "S1,S2,S3"
        << "";
    // insert first stores the pending edit on record 2, then opens a blank new record, hence the
    // empty current surname.
    QTest::newRow("insert stores a pending edit first")
        << 3 << "recno 2; edit; set SURNAME=X; insert" << 4 << false << false << "Insert"
        << ""
        << "S1,X,S3"
        << "";
    // An insert with no field set is dropped by a move rather than stored.
    QTest::newRow("untouched insert dropped by a move")
        << 3 << "recno 2; insert; first" << 1 << false << true << "Browse"
        << "S1"
        << "S1,S2,S3"
        << "";
    // An explicit post stores even an untouched insert, leaving a blank surname on disk.
    QTest::newRow("untouched insert posted explicitly")
        << 3 << "insert; post" << 4 << false << false << "Browse"
        << ""
        << "S1,S2,S3,"
        << "";
    // prior from the inserted record 4 stores it and lands on record 3.
    QTest::newRow("changed insert stored by prior")
        << 3 << "insert; set SURNAME=N; prior" << 3 << false << false << "Browse"
        << "S3"
        << "S1,S2,S3,N"
        << "";
    QTest::newRow("cancel insert returns to the record")
        << 3 << "recno 2; insert; set SURNAME=N; cancel" << 2 << false << false << "Browse"
        << "S2"
        << "S1,S2,S3"
        << "";
    // edit on an empty table starts an insert, so post stores the first record.
    QTest::newRow("edit on empty table inserts")
        << 0 << "edit; set SURNAME=N; post" << 1 << false << false << "Browse"
        << "N"
        << "N"
        << "";
    // next from the inserted last record stores it; there is nothing after it, so the cursor stays
    // on 4 with eof set.
    QTest::newRow("insert then next past the end")
        << 3 << "insert; set SURNAME=N; next" << 4 << true << false << "Browse"
        << "N"
        << "S1,S2,S3,N"
        << "";
    // delete
    QTest::newRow("delete makes the following current")
        << 3 << "recno 2; delete" << 2 << false << false << "Browse"
        << "S3"
        << "S1,S3"
        << "";
    // Deleting the last record moves the cursor back to the record before it.
    QTest::newRow("delete last makes the one before current")
        << 3 << "last; delete" << 2 << false << false << "Browse"
        << "S2"
        << "S1,S2"
        << "";
    // Deleting the only record leaves the table as it is when empty: recNo 0, eof and bof.
    QTest::newRow("delete the only record") << 1 << "delete" << 0 << true << true << "Browse"
                                            << ""
                                            << ""
                                            << "";
    // delete on a pending insert only throws it away and returns to the record the insert began
    // from.
    QTest::newRow("delete drops an inserted record")
        << 3 << "recno 2; insert; set SURNAME=N; delete" << 2 << false << false << "Browse"
        << "S2"
        << "S1,S2,S3"
        << "";
    // The pending edit is not stored; the record itself is deleted, and bof is cleared even though
    // the cursor is on record 1.
    QTest::newRow("delete while editing discards the edit")
        << 3 << "edit; set SURNAME=X; delete" << 1 << false << false << "Browse"
        << "S2"
        << "S2,S3"
        << "";
    // After S1 is deleted two live records remain, so the appended record becomes recNo 3.
    QTest::newRow("insert after delete appends")
        << 3 << "delete; insert; set SURNAME=N; post" << 3 << false << false << "Browse"
        << "N"
        << "S2,S3,N"
        << "";
    // refresh
    QTest::newRow("refresh stores a changed edit")
        << 3 << "recno 2; edit; set SURNAME=X; refresh" << 2 << false << false << "Browse"
        << "X"
        << "S1,X,S3"
        << "";
    // refresh stores a changed edit but drops an unchanged one, ending in Browse either way.
    QTest::newRow("refresh drops an unchanged edit")
        << 3 << "recno 3; edit; refresh" << 3 << false << false << "Browse"
        << "S3"
        << "S1,S2,S3"
        << "";
    QTest::newRow("refresh stores a changed insert")
        << 3 << "insert; set SURNAME=N; refresh" << 4 << false << false << "Browse"
        << "N"
        << "S1,S2,S3,N"
        << "";
    // locate
    QTest::newRow("locate text exact") << 3 << "locate SURNAME=S3" << 3 << false << false << "Browse"
                                       << "S3"
                                       << "S1,S2,S3"
                                       << "yes";
    // locate compares with case by default; on a miss the cursor and bof stay as they were.
    QTest::newRow("locate respects case") << 3 << "locate SURNAME=s3" << 1 << false << true << "Browse"
                                          << "S1"
                                          << "S1,S2,S3"
                                          << "no";
    QTest::newRow("locate ignoring case") << 3 << "locatei SURNAME=s3" << 3 << false << false << "Browse"
                                          << "S3"
                                          << "S1,S2,S3"
                                          << "yes";
    // A numeric field is matched against the text "2".
    QTest::newRow("locate a number") << 3 << "locate NUMBER=2" << 2 << false << false << "Browse"
                                     << "S2"
                                     << "S1,S2,S3"
                                     << "yes";
    // locate searches from the first record, not from the cursor: S1 is at records 1 and 3, the
    // cursor is on 3, and it lands on 1; bof stays false after a locate.
    QTest::newRow("locate finds the first in order") << 3
                                                     << "recno 3; edit; set SURNAME=S1; post; last; "
                                                        "locate SURNAME=S1"
                                                     << 1 << false << false << "Browse"
                                                     << "S1"
                                                     << "S1,S2,S1"
                                                     << "yes";
    // A failed locate neither moves nor stores, so the edit stays pending in Edit and the disk
    // keeps S2.
    QTest::newRow("locate not found keeps position and edit")
        << 3 << "recno 2; edit; set SURNAME=X; locate SURNAME=none" << 2 << false << false << "Edit"
        << "X"
        << "S1,S2,S3"
        << "no";
    // A successful locate stores the pending edit before it moves.
    QTest::newRow("locate found stores the edit")
        << 3 << "recno 2; edit; set SURNAME=X; locate SURNAME=S3" << 3 << false << false << "Browse"
        << "S3"
        << "S1,X,S3"
        << "yes";
    // On an empty table locate reports "no" and the empty-table cursor values stay.
    QTest::newRow("locate on empty table") << 0 << "locate SURNAME=S1" << 0 << true << true << "Browse"
                                           << ""
                                           << ""
                                           << "no";
}

void TestTableCursor::operations()
{
    QFETCH(int, users);
    QFETCH(QString, script);
    TableFolder folder;
    // The fixture opens the table holding users S1..Sn with the cursor on the first record.
    auto table = usersWith(folder, users);

    const QString found = run(*table, script);

    QTEST(table->recNo(), "recNo");
    QTEST(table->eof(), "eof");
    QTEST(table->bof(), "bof");
    QTEST(QString::fromLatin1(stateName(table->state())), "state");
    // The lowercase name also checks that field lookup ignores case; with no current record it
    // reads "".
    QTEST(table->fieldByName(QStringLiteral("surname")).asString(), "current");
    // Reading the file separately proves what was stored, not merely what the table holds in
    // memory.
    QTEST(storedSurnames(folder.users()), "stored");
    QTEST(found, "found");
    // isEmpty must agree with recordCount in every row, including those with a pending insert.
    QCOMPARE(table->isEmpty(), table->recordCount() == 0);
}

void TestTableCursor::unchangedEditWritesNothing()
{
    TableFolder folder;
    auto table = usersWith(folder, 2);
    // Every write the table makes now goes through the counter, so a single stray write shows up
    // as a nonzero count.
    CountingWriter writer;
    table->setFileWriter(&writer);
    // A snapshot of the bytes proves below that nothing reached the file by another route either.
    const QByteArray before = fileBytes(folder.users());

    table->edit();
    // S1 is the value already stored, so the edit counts as unchanged, and next must not write it.
    table->fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("S1"));
    table->next();
    // An edit with no set at all, then post and refresh, must also write nothing.
    table->edit();
    table->post();
    table->refresh();

    QCOMPARE(writer.writes, 0);
    QCOMPARE(fileBytes(folder.users()), before);
}

void TestTableCursor::emptyFieldsReadAsZeroEmptyFalse()
{
    TableFolder folder;
    // The groups table starts with no records.
    Table groups(folder.groups());
    groups.open();
    // An empty table has no record: every field reads empty.
    QCOMPARE(groups.fieldByName(QStringLiteral("NAME")).asString(), QString());
    QCOMPARE(groups.fieldByName(QStringLiteral("ID_grupy")).asInteger(), 0);
    QCOMPARE(groups.fieldByName(QStringLiteral("P1")).asBoolean(), false);
    QCOMPARE(groups.fieldByName(QStringLiteral("NOTES")).asString(), QString());

    // An insert posted with nothing set still adds a record, as the count of 1 shows.
    groups.insert();
    groups.post(); // a record with every field blank
    QCOMPARE(groups.recordCount(), 1);
    QCOMPARE(groups.fieldByName(QStringLiteral("NAME")).asString(), QString());
    QCOMPARE(groups.fieldByName(QStringLiteral("ID_grupy")).asInteger(), 0);
    // A blank numeric field reads as 0 through asInteger but still reports isNull.
    QVERIFY(groups.fieldByName(QStringLiteral("ID_grupy")).isNull());
    QCOMPARE(groups.fieldByName(QStringLiteral("P96")).asBoolean(), false);
    QCOMPARE(groups.fieldByName(QStringLiteral("NOTES")).asString(), QString());
    // valueAt gives a null QVariant for a blank field, where asString gives an empty string.
    QCOMPARE(groups.valueAt(1, 2), QVariant());
}

void TestTableCursor::fieldNamesIgnoreCase_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("P1") << "grupa.dbf"
                        << "P1"
                        << "p1";
    QTest::newRow("ID_grupy") << "grupa.dbf"
                              << "ID_grupy"
                              << "ID_Grupy";
    QTest::newRow("ID_CZYT") << "sprzet.dbf"
                             << "ID_CZYT"
                             << "ID_czyt";
    QTest::newRow("NUMBER") << "osoby.dbf"
                            << "NUMBER"
                            << "number";
}

void TestTableCursor::fieldNamesIgnoreCase()
{
    QFETCH(QString, table);
    QFETCH(QString, first);
    QFETCH(QString, second);
    TableFolder folder;
    Table t(folder.path(table));
    t.open();
    // Positions start at 1, so a found field is above 0 and a missing one gives 0, as checked
    // below.
    QVERIFY(t.fieldPosition(first) > 0);
    QCOMPARE(t.fieldPosition(first), t.fieldPosition(second));
    QCOMPARE(t.fieldByName(first).position(), t.fieldByName(second).position());
    QCOMPARE(t.fieldPosition(QStringLiteral("NO_SUCH")), 0);
    // fieldByName throws on a missing name, and its message names both the field and the table
    // file.
    try {
        t.fieldByName(QStringLiteral("NO_SUCH"));
        QFAIL("a missing field must fail");
    } catch (const PlatformError &error) {
        QVERIFY(error.message().contains(QLatin1String("NO_SUCH")));
        QVERIFY(error.message().contains(table));
    }
}

void TestTableCursor::groupsFieldsByPosition()
{
    TableFolder folder;
    Table groups(folder.groups());
    groups.open();
    // The numbers that follow put P1 at position 4 and P96 at 99, so Pn sits at n + 3 and
    // positions 1..3 hold the other fields.
    QCOMPARE(groups.fieldCount(), 99);
    QCOMPARE(groups.fields(4).name(), QStringLiteral("P1"));
    QCOMPARE(groups.fields(99).name(), QStringLiteral("P96"));
    groups.insert();
    groups.fieldByName(QStringLiteral("ID_grupy")).setAsInteger(7);
    groups.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Group 7"));
    groups.fieldByName(QStringLiteral("NOTES")).setAsString(QStringLiteral("note"));
    groups.post();
    // "Full access": fields 4..99 true, fields 1..3 untouched
    groups.edit();
    // Positions 4..99 are exactly the 96 P fields, which the checks after reopening rely on.
    for (int position = 4; position <= 99; ++position)
        groups.fields(position).setAsBoolean(true);
    groups.post();
    // Closing and reopening proves the values came from the file, not from the edit buffer.
    groups.close();
    groups.open();
    // Lowercase "p%1" and uppercase "ID_GRUPY" both look fields up by name while ignoring case.
    for (int right = 1; right <= 96; ++right)
        QVERIFY(groups.fieldByName(QStringLiteral("p%1").arg(right)).asBoolean());
    QCOMPARE(groups.fields(groups.fieldPosition(QStringLiteral("ID_GRUPY"))).asInteger(), 7);
    QCOMPARE(groups.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Group 7"));
    QCOMPARE(groups.fieldByName(QStringLiteral("NOTES")).asString(), QStringLiteral("note"));
    // Position 100 is one past fieldCount and throws.
    QVERIFY_THROWS_EXCEPTION(PlatformError, groups.fields(100));
}

void TestTableCursor::refusedWritesChangeNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // A message ending in ':' is checked as a prefix, any other as the whole text.
    QTest::addColumn<QString>("message"); // the whole message, or a part naming the field
    QTest::newRow("integer from text") << "NUMBER"
                                       << "12a"
                                       << "'12a' is not a valid integer value.";
    QTest::newRow("integer from blank-padded text") << "INDEX"
                                                    << "1 2"
                                                    << "'1 2' is not a valid integer value.";
    QTest::newRow("integer from decimal") << "NUMBER"
                                          << "1.5"
                                          << "'1.5' is not a valid integer value.";
    QTest::newRow("integer too wide") << "NUMBER"
                                      << "123456"
                                      << "osoby.dbf, field NUMBER:";
    // 41 characters are one more than the surname field accepts.
    QTest::newRow("text too long") << "SURNAME" << QString(41, QLatin1Char('x'))
                                   << "osoby.dbf, field SURNAME:";
    QTest::newRow("text outside the code page")
        << "NAME" << QStringLiteral("Иван") << "osoby.dbf, field NAME:";
    QTest::newRow("memo outside the code page")
        << "INFO" << QStringLiteral("日本") << "osoby.dbf, field INFO:";
}

void TestTableCursor::refusedWritesChangeNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TableFolder folder;
    // NAME is changed first so the test can show that a refused write keeps earlier changes in the
    // edit buffer.
    auto table = usersWith(folder, 1);
    table->edit();
    table->fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("kept"));
    // The field's value before the refused write, checked against afterwards.
    const QString before = table->fieldByName(field).asString();
    try {
        table->fieldByName(field).setAsString(value);
        QFAIL("the write must be refused");
    } catch (const PlatformError &error) {
        // A prefix row such as "osoby.dbf, field NUMBER:" is checked with startsWith; the full
        // text is printed when it fails.
        if (message.endsWith(QLatin1Char(':')))
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        else
            QCOMPARE(error.message(), message);
    }
    // A refused write leaves the field as it was and the table still in Edit.
    QCOMPARE(table->fieldByName(field).asString(), before);
    QCOMPARE(table->state(), Table::State::Edit);
    table->post(); // the earlier change is still there and stores
    // Only SURNAME "S1" is checked on disk; NAME "kept" is checked through the table afterwards.
    QCOMPARE(storedSurnames(folder.users()), QStringLiteral("S1"));
    QCOMPARE(table->fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("kept"));

    // Outside Edit and Insert nothing can be set.
    QVERIFY_THROWS_EXCEPTION(PlatformError, table->fieldByName(field).setAsString(QStringLiteral("1")));
    QVERIFY_THROWS_EXCEPTION(PlatformError, table->fieldByName(field).setAsInteger(1));
}

void TestTableCursor::polishLettersStoredAsWindows1250()
{
    TableFolder folder;
    {
        // The table lives only in this block, so it is gone before the file's bytes are read.
        auto table = usersWith(folder, 0);
        addUser(*table, {1, QStringLiteral("Łódź Żółć"), QStringLiteral("Ąę Śń"), QStringLiteral("Grupa ćma"),
                         0, QStringLiteral("Zażółć gęślą jaźń\r\nŹle")});
    }
    const QByteArray dbf = fileBytes(folder.users());
    QVERIFY(dbf.contains(QByteArray("\xA3\xF3\x64\x9F \xAF\xF3\xB3\xE6"))); // Łódź Żółć
    QVERIFY(dbf.contains(QByteArray("\xA5\xEA \x8C\xF1")));                 // Ąę Śń
    QCOMPARE(static_cast<uchar>(dbf[29]), uchar(0xC8));
    // The memo text is kept in the .dbt file with its CR LF.
    QVERIFY(fileBytes(folder.path(QStringLiteral("osoby.dbt")))
                .contains(QByteArray("Za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9 ja\x9F\xF1\r\n\x8F\x6C\x65")));
    // Reopening proves the encoded bytes read back as the same text.
    Table table(folder.users());
    table.open();
    QCOMPARE(table.fieldByName(QStringLiteral("SURNAME")).asString(), QStringLiteral("Łódź Żółć"));
    QCOMPARE(table.fieldByName(QStringLiteral("INFO")).asString(),
             QStringLiteral("Zażółć gęślą jaźń\r\nŹle"));
    // The case-insensitive locate also matches letters outside ASCII.
    QVERIFY(table.locate(QStringLiteral("SURNAME"), QStringLiteral("łÓDŹ żÓŁĆ"), Qt::CaseInsensitive));
}

void TestTableCursor::detachAndAttachNotifyOnce()
{
    TableFolder folder;
    auto table = usersWith(folder, 3);
    QSignalSpy data(table.get(), &Table::dataChanged);
    QSignalSpy structure(table.get(), &Table::structureChanged);
    // Signals are held back while controls are disabled, however many moves and edits happen.
    table->disableControls();
    QVERIFY(table->controlsDisabled());
    table->next();
    table->last();
    table->edit();
    table->fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("x"));
    table->post();
    table->insert();
    table->cancel();
    QCOMPARE(data.count(), 0);
    QCOMPARE(structure.count(), 0);
    // Enabling again sends one dataChanged and one structureChanged for all the held-back work.
    table->enableControls();
    QVERIFY(!table->controlsDisabled());
    QCOMPARE(data.count(), 1);
    QCOMPARE(structure.count(), 1);
    // last put the cursor on 3, and cancelling the insert returned it there.
    QCOMPARE(table->recNo(), 3);

    // Nested detaching: only the outermost attach notifies.
    table->disableControls();
    table->disableControls();
    table->first();
    table->enableControls();
    QCOMPARE(data.count(), 1);
    table->enableControls();
    QCOMPARE(data.count(), 2);
}

void TestTableCursor::signalsFollowCountAndState()
{
    TableFolder folder;
    auto table = usersWith(folder, 2);
    QSignalSpy data(table.get(), &Table::dataChanged);
    QSignalSpy state(table.get(), &Table::stateChanged);
    QSignalSpy structure(table.get(), &Table::structureChanged);
    // A move that changes the record sends dataChanged.
    table->next();
    QCOMPARE(data.count(), 1);
    // next on the last record does not move, so no signal is sent.
    table->next(); // past the last: no move
    QCOMPARE(data.count(), 1);
    // Entering and leaving Edit each send stateChanged, while setting a field sends dataChanged.
    table->edit();
    QCOMPARE(state.count(), 1);
    table->fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("n"));
    QCOMPARE(data.count(), 2);
    table->post();
    QCOMPARE(state.count(), 2);
    QCOMPARE(structure.count(), 0);
    // insert, deleting the pending insert and deleting a stored record each send structureChanged
    // once.
    table->insert();
    QCOMPARE(structure.count(), 1);
    table->deleteRecord();
    QCOMPARE(structure.count(), 2);
    table->deleteRecord();
    QCOMPARE(structure.count(), 3);
}

void TestTableCursor::secondOpenerIsRefused()
{
    TableFolder folder;
    Table first(folder.users());
    // While first holds the file open, another Table on the same path is refused.
    first.open();
    Table second(folder.users());
    try {
        second.open();
        QFAIL("a second opener must be refused");
    } catch (const PlatformError &error) {
        QCOMPARE(error.message(), QStringLiteral("osoby.dbf is in use by another copy of the program."));
    }
    // A refused open leaves the table closed.
    QVERIFY(!second.isOpen());
    first.close();
    second.open(); // free again once closed
    QVERIFY(second.isOpen());
}

void TestTableCursor::valueAtShowsEditBuffer()
{
    TableFolder folder;
    auto table = usersWith(folder, 3);
    table->setRecNo(2);
    table->edit();
    table->fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("X"));
    table->fieldByName(QStringLiteral("INFO")).setAsString(QStringLiteral("memo"));
    const int surname = table->fieldPosition(QStringLiteral("SURNAME"));
    const int info = table->fieldPosition(QStringLiteral("INFO"));
    // valueAt reads other rows from the table while the current row shows the pending edit, memo
    // included.
    QCOMPARE(table->valueAt(1, surname), QVariant(QStringLiteral("S1")));
    QCOMPARE(table->valueAt(2, surname), QVariant(QStringLiteral("X")));
    QCOMPARE(table->valueAt(2, info), QVariant(QStringLiteral("memo")));
    QCOMPARE(table->valueAt(3, table->fieldPosition(QStringLiteral("NUMBER"))), QVariant(qlonglong(3)));
    // Row 4 is past the count of 3 and reads as a null QVariant.
    QCOMPARE(table->valueAt(4, surname), QVariant());
    // valueAt never moves the cursor.
    QCOMPARE(table->recNo(), 2);
    // insert stores the edit on record 2 and then opens record 4.
    table->insert(); // stores the edit
    table->fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("N"));
    // The pending insert is shown at its new recNo before it is posted.
    QCOMPARE(table->valueAt(4, surname), QVariant(QStringLiteral("N")));
    QCOMPARE(table->valueAt(2, info), QVariant(QStringLiteral("memo")));
}

void TestTableCursor::operationsOnClosedTableFail()
{
    TableFolder folder;
    Table table(folder.users());
    // Without open, moving and looking up fields throw and the state stays Inactive.
    QVERIFY_THROWS_EXCEPTION(PlatformError, table.first());
    QVERIFY_THROWS_EXCEPTION(PlatformError, table.fieldByName(QStringLiteral("NUMBER")));
    QCOMPARE(table.state(), Table::State::Inactive);
    // Opening a file that does not exist throws, naming the file.
    Table missing(folder.path(QStringLiteral("nothing.dbf")));
    try {
        missing.open();
        QFAIL("opening a missing table must fail");
    } catch (const PlatformError &error) {
        QVERIFY(error.message().contains(QLatin1String("nothing.dbf")));
    }
}

namespace {

// A users table of count users numbered 1..count named "S1".."Sn", far larger than the rows a table
// keeps read, closed again.
void writeLargeUsers(const TableFolder &folder, int count)
{
    // The table opened here stays in this function, so it is gone before the tests open the file
    // again.
    Table users(folder.users());
    users.open();
    // The callback gets a zero-based index i, so NUMBER and SURNAME run from 1 to count.
    users.appendRecords(count, [&](int i) {
        users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(i + 1);
        users.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("S%1").arg(i + 1));
    });
}

// valueAt reads any record without moving the cursor.
QString surnameAt(const Table &users, int recNo)
{
    return users.valueAt(recNo, users.fieldPosition(QStringLiteral("SURNAME"))).toString();
}

} // namespace

// A table is read from its file a piece at a time: every record reads right in any order, and its
// own posts far apart are proven by the file's contents without reading it again, while a change by
// another writer that keeps the file's time is still found.
void TestTableCursor::largeTableReadsAndWritesAnywhere()
{
    constexpr int count = 8000; // about 1.1 MB of records
    TableFolder folder;
    writeLargeUsers(folder, count);
    // Waiting until both files are settled lets their times prove them unchanged, so the refresh
    // below reads nothing again.
    waitUntilSettled(folder.users());
    waitUntilSettled(folder.path(QStringLiteral("osoby.dbt")));
    Table users(folder.users());
    users.open();
    QCOMPARE(users.recordCount(), count);
    // Reads jump between both ends and the middle to reach rows the table does not keep read.
    for (int recNo : {1, count, count / 2, 2, count - 1, 1})
        QCOMPARE(surnameAt(users, recNo), QStringLiteral("S%1").arg(recNo));

    // Posts go to the last, the first and a middle record, far apart in the file.
    for (int recNo : {count, 1, count / 2 + 1}) {
        users.setRecNo(recNo);
        users.edit();
        users.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("E%1").arg(recNo));
        users.post();
    }
    users.setRecNo(3);
    // With record 3 deleted, every later record's recNo drops by one.
    users.deleteRecord();
    // The spy is made after the table's own writes, so it counts only what refresh does.
    QSignalSpy structure(&users, &Table::structureChanged);
    users.refresh();
    // The table's own writes, after settled files, do not make refresh read the file again.
    QCOMPARE(structure.size(), 0); // nothing read again
    QCOMPARE(users.recordCount(), count - 1);
    QStringList surnames;
    for (int recNo = 1; recNo <= users.recordCount(); ++recNo)
        surnames.append(surnameAt(users, recNo));
    QStringList expected;
    // The expected list skips number 3 and has 'E' at 1, count and count / 2 + 1, the three posted
    // records.
    for (int number = 1; number <= count; ++number)
        if (number != 3)
            expected.append(QStringLiteral("%1%2")
                                .arg(number == 1 || number == count || number == count / 2 + 1
                                         ? QLatin1Char('E')
                                         : QLatin1Char('S'))
                                .arg(number));
    QCOMPARE(surnames, expected);

    // The replacement has the same length and the time is set back, so only the contents show the
    // change.
    overwriteBehindItsBack(folder.users(), "S6543 ", "X6543 ", true);
    // A failed QVERIFY inside the helper returns only from the helper, so the test checks and
    // stops here.
    if (QTest::currentTestFailed())
        return;
    users.refresh();
    QCOMPARE(structure.size(), 1);
    // Number 6543 sits at recNo 6542 because record 3 was deleted before it.
    QCOMPARE(surnameAt(users, 6542), QStringLiteral("X6543")); // record 3 is gone
}

// Another program cuts the file short while the table is open: a record it no longer holds reads as
// it was or as empty, never as a crash, is neither edited nor deleted (its blanks would be written
// over what it held), and a refresh reads the file as it is now.
void TestTableCursor::largeTableCutShortBehindItsBack()
{
    constexpr int count = 8000;
    TableFolder folder;
    writeLargeUsers(folder, count);
    Table users(folder.users());
    users.open();
    QCOMPARE(surnameAt(users, 1), QStringLiteral("S1"));
    // The table is already open when the file is cut to half its bytes.
    const QByteArray bytes = fileBytes(folder.users());
    writeFileBytes(folder.users(), bytes.left(bytes.size() / 2));

    // Record count - 10 = 7990 lies in the half that was cut away.
    users.setRecNo(count - 10);
    // edit and deleteRecord on a record the file no longer holds both throw, and the state stays
    // Browse.
    QVERIFY_THROWS_EXCEPTION(PlatformError, users.edit());
    QCOMPARE(users.state(), Table::State::Browse);
    QVERIFY_THROWS_EXCEPTION(PlatformError, users.deleteRecord());
    // The refused operations left the cut file byte for byte as it was.
    QCOMPARE(fileBytes(folder.users()), bytes.left(bytes.size() / 2));

    int empty = 0;
    for (int recNo = 1; recNo <= count; ++recNo) {
        // Each record reads either as null or with its original surname.
        const QVariant surname = users.valueAt(recNo, users.fieldPosition(QStringLiteral("SURNAME")));
        if (surname.isNull())
            ++empty;
        else
            QCOMPARE(surname.toString(), QStringLiteral("S%1").arg(recNo));
    }
    // At least one record reads empty, so some reads really did hit the cut part.
    QVERIFY(empty > 0);
    users.refresh();
    // After refresh the count follows the shortened file, below half the records plus one.
    QVERIFY(users.recordCount() > 0 && users.recordCount() < count / 2 + 1);
    // The last record refresh found still reads its proper surname.
    QCOMPARE(surnameAt(users, users.recordCount()), QStringLiteral("S%1").arg(users.recordCount()));
}

// QTEST_GUILESS_MAIN runs the tests without a GUI; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestTableCursor)
#include "TestTableCursor.moc"

void TestTableCursor::refreshRereadsWhatAnotherWriterChanged_data()
{
    // since: what happened to the files before the other writer came: "written" just now by the
    // table's set-up (their times cannot prove them unchanged yet), "settled" (opened long enough
    // after their last change), "settled, post" (then a post of our own into the .dbf) or "settled,
    // add" (then a new record of our own, which also moves the end mark and the count).
    QTest::addColumn<QString>("since");
    // Each row names a change another writer makes; "count" is the record count before any of the
    // table's own additions.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("surname"); // of the current record, the second
    QTest::addColumn<QString>("info");
    // 1 when refresh sent structureChanged, meaning it read the table again.
    QTest::addColumn<int>("structureSignals"); // 1 when the table was read again

    // Four starting points by five changes give twenty rows.
    for (const char *since : {"written", "settled", "settled, post", "settled, add"}) {
        // Untouched files are read again only while nothing can prove them unchanged: a .dbt just
        // written (its contents are not compared).
        const int reread = QByteArray(since) == "written" ? 1 : 0;
        QTest::addRow("%s, untouched", since) << since << "none" << 3 << "S2"
                                              << "note 2" << reread;
        // A change of contents is found and read again from every starting point.
        QTest::addRow("%s, record overwritten", since) << since << "overwrite" << 3 << "X2"
                                                       << "note 2" << 1;
        // Even with the time set back, the change is found and the table read again.
        QTest::addRow("%s, record overwritten, time set back", since)
            << since << "overwrite keeping time" << 3 << "X2"
            << "note 2" << 1;
        // The appended record raises the count by one, while record 2 still reads S2.
        QTest::addRow("%s, record appended", since) << since << "append" << 4 << "S2"
                                                    << "note 2" << 1;
        // A memo change with its time set back is found too, and the new memo text is read.
        QTest::addRow("%s, memo rewritten, time set back", since) << since << "memo keeping time" << 3 << "S2"
                                                                  << "memo 2" << 1;
    }
}

void TestTableCursor::refreshRereadsWhatAnotherWriterChanged()
{
    QFETCH(QString, since);
    QFETCH(QString, change);
    TableFolder folder;
    const QString memoPath = folder.path(QStringLiteral("osoby.dbt"));
    {
        Table users(folder.users());
        users.open();
        for (int number = 1; number <= 3; ++number)
            addUser(users, {number,
                            QStringLiteral("S%1").arg(number),
                            {},
                            {},
                            0,
                            QStringLiteral("note %1").arg(number)});
    }
    // Both files are allowed to settle only for the "settled" rows.
    if (since.startsWith(QLatin1String("settled"))) {
        waitUntilSettled(folder.users());
        waitUntilSettled(memoPath);
    }
    Table users(folder.users());
    users.open();
    // The table's own post and add happen before the other writer acts, so refresh must tell its
    // own writes from the other writer's.
    if (since == QLatin1String("settled, post")) {
        users.edit();
        users.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("posted"));
        users.post();
    } else if (since == QLatin1String("settled, add")) {
        // The extra record is counted in the count check below.
        addUser(users, {9, QStringLiteral("S9")});
    }
    // Record 2 is current, so the surname and memo read below show what refresh did to the current
    // record.
    users.setRecNo(2);

    if (change == QLatin1String("overwrite"))
        overwriteBehindItsBack(folder.users(), "S2", "X2", false);
    else if (change == QLatin1String("overwrite keeping time"))
        overwriteBehindItsBack(folder.users(), "S2", "X2", true);
    else if (change == QLatin1String("append"))
        appendBehindItsBack(folder.users(), "S1", "S4");
    else if (change == QLatin1String("memo keeping time"))
        overwriteBehindItsBack(memoPath, "note 2", "memo 2", true);
    // A failed check inside a helper returns only from the helper, so the test stops here.
    if (QTest::currentTestFailed())
        return;

    // The spies start only now, so they count what refresh alone sends.
    QSignalSpy structure(&users, &Table::structureChanged);
    QSignalSpy data(&users, &Table::dataChanged);
    users.refresh();

    QFETCH(int, count);
    // "settled, add" has one more record, the table's own.
    QCOMPARE(users.recordCount(), count + (since == QLatin1String("settled, add") ? 1 : 0));
    // refresh keeps the cursor on record 2.
    QCOMPARE(users.recNo(), 2);
    QTEST(users.fieldByName(QStringLiteral("SURNAME")).asString(), "surname");
    QTEST(users.fieldByName(QStringLiteral("INFO")).asString(), "info");
    // The table's own posted NAME survives the refresh.
    if (since == QLatin1String("settled, post"))
        QCOMPARE(users.valueAt(1, users.fieldPosition(QStringLiteral("NAME"))).toString(),
                 QStringLiteral("posted"));
    QTEST(int(structure.size()), "structureSignals");
    // Each refresh sends dataChanged exactly once, whether or not it read the table again.
    QCOMPARE(data.size(), 1);
}
