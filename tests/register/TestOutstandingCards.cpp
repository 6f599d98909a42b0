// The card numbers whose card is still out there: what the register says, and a register that is
// absent or cannot be read taken as no register, never as a failure.
#include "CardRegisterFixture.h"
#include "platform/dbase/TableCreator.h"
#include "register/CardRegister.h"
#include "register/CardRegisterTable.h"
#include "register/OutstandingCards.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// Starts from userCard(index, kind) and sets the card number and holder number to the same value,
// so a record is looked up under the number the row names; systemCode defaults to 1, the code
// every query in these tests asks about.
CardRecord card(CardKind kind, int32_t number, int index, int32_t systemCode = 1)
{
    CardRecord record = userCard(index, kind);
    record.cardNumber = record.holderNumber = number;
    record.systemCode = systemCode;
    return record;
}

// Lists each number from 1 to 9 that has a card out there as "number/index", in rising order and
// separated by blanks. For example, a user card 7 at index 2 gives "7/2", and nothing out there
// gives "". Numbers outside 1..9 are never reported, so test data must stay in that range.
QString numbersOutThere(const OutstandingCards &cards)
{
    QStringList numbers;
    for (qint64 number = 1; number <= 9; ++number) {
        if (cards.contains(number))
            numbers << QStringLiteral("%1/%2").arg(number).arg(cards.card(number).index);
    }
    return numbers.join(QLatin1Char(' '));
}

} // namespace

class TestOutstandingCards : public QObject {
    Q_OBJECT

private slots:
    void whichNumbersHaveACardOutThere_data();
    void whichNumbersHaveACardOutThere();
    void reasonNamesTheHolder();
    void unknownKindCountsAsOutThere();
    void registerThatCannotBeReadCountsAsNone_data();
    void registerThatCannotBeReadCountsAsNone();
};

// Records are appended in row order, and the expected text is for system code 1. The rows cover
// matching a withdrawal by index, a withdrawal whose verification got no answer, and records that
// must be ignored.
void TestOutstandingCards::whichNumbersHaveACardOutThere_data()
{
    QTest::addColumn<QList<CardRecord>>("records");
    QTest::addColumn<QString>("outThere"); // number/index of system 1

    QTest::newRow("no card") << QList<CardRecord>{} << "";
    QTest::newRow("a user card") << QList<CardRecord>{card(CardKind::UserCard, 5, 0)} << "5/0";
    // A withdrawal of the same number and index cancels the user card.
    QTest::newRow("withdrawn") << QList<CardRecord>{card(CardKind::UserCard, 5, 0),
                                                    card(CardKind::Withdrawal, 5, 0)}
                               << "";
    // The card written after the withdrawal counts again, so the order of the records decides the
    // result, not just which kinds are present.
    QTest::newRow("withdrawn, then written again")
        << QList<CardRecord>{card(CardKind::UserCard, 5, 0), card(CardKind::Withdrawal, 5, 0),
                             card(CardKind::UserCard, 5, 0)}
        << "5/0";
    // Withdrawing the duplicate leaves the lost first card opening doors that never saw the duplicate.
    QTest::newRow("duplicate withdrawn, lost first card")
        << QList<CardRecord>{card(CardKind::UserCard, 5, 0), card(CardKind::Duplicate, 5, 1),
                             card(CardKind::Withdrawal, 5, 1)}
        << "5/0";
    // Only when both index 1 and index 0 are withdrawn is number 5 clear; withdrawing index 1
    // alone leaves "5/0", as the previous row shows.
    QTest::newRow("every index withdrawn")
        << QList<CardRecord>{card(CardKind::UserCard, 5, 0), card(CardKind::Duplicate, 5, 1),
                             card(CardKind::Withdrawal, 5, 1), card(CardKind::Withdrawal, 5, 0)}
        << "";
    // A withdrawal whose verification is NoAnswer is expected not to cancel the card, so number 5
    // stays out at index 0.
    CardRecord notTaken = card(CardKind::Withdrawal, 5, 0);
    notTaken.verification = Verification::NoAnswer;
    QTest::newRow("a withdrawal its verification found missing")
        << QList<CardRecord>{card(CardKind::UserCard, 5, 0), notTaken} << "5/0";
    // Withdrawal index 2 does not match the card at index 0.
    QTest::newRow("a withdrawal of another index withdraws nothing")
        << QList<CardRecord>{card(CardKind::UserCard, 5, 0), card(CardKind::Withdrawal, 5, 2)} << "5/0";
    // A reader card on system 1 with number 6 must not appear, and the user card of system code 2
    // falls outside the query for code 1, so the expected text is empty.
    CardRecord reader = readerCard(QStringLiteral("New reader"));
    reader.systemCode = 1;
    reader.cardNumber = 6;
    QTest::newRow("another system's card, a reader card")
        << QList<CardRecord>{card(CardKind::UserCard, 5, 0, 2), reader} << "";
    // Number 3 is withdrawn and number 7 at index 2 stays, so only "7/2" remains.
    QTest::newRow("several numbers") << QList<CardRecord>{card(CardKind::UserCard, 3, 0),
                                                          card(CardKind::UserCard, 7, 2),
                                                          card(CardKind::Withdrawal, 3, 0)}
                                     << "7/2";
}

// Checks each row twice: once through OutstandingCards::of on the records in memory, and once
// after appending them to a register in a temporary folder and reading it back. The two paths must
// agree row for row.
void TestOutstandingCards::whichNumbersHaveACardOutThere()
{
    QFETCH(QList<CardRecord>, records);
    QFETCH(QString, outThere);
    QCOMPARE(numbersOutThere(OutstandingCards::of(records, 1)), outThere);

    // The same records in a register on disk, read for the few fields the question needs.
    QTemporaryDir dir;
    CardRegister cardRegister(dir.path());
    for (const CardRecord &record : records)
        cardRegister.append(record);
    // The read must report no problem, even for the row with no records, and then give the same
    // numbers as the in-memory path.
    const OutstandingCards read = OutstandingCards::read(dir.path(), 1);
    QCOMPARE(read.problem(), QString());
    QCOMPARE(numbersOutThere(read), outThere);
}

void TestOutstandingCards::reasonNamesTheHolder()
{
    QTemporaryDir dir;
    // This older card is moved a year earlier and given its own surname. That way the expected
    // reason can only match if the holder is not taken from this card.
    CardRecord older = card(CardKind::UserCard, 5, 0);
    older.surname = QStringLiteral("Nowak");
    older.when = older.when.addYears(-1);
    // Each append goes through a fresh CardRegister over the same folder, so the first record must
    // persist on disk before the second is added.
    CardRegister(dir.path()).append(older);
    CardRegister(dir.path()).append(card(CardKind::Duplicate, 5, 1));
    const OutstandingCards cards = OutstandingCards::read(dir.path(), 1);
    // The last card written of the number names it.
    QCOMPARE(cards.reason(5), QStringLiteral("Żółkiewski Łukasz's card of 2025-03-03 is not withdrawn"));
    // A number with no card out there has an empty reason.
    QVERIFY(cards.reason(4).isEmpty());
}

// A record of a kind the register does not know (written by a later release, or damaged) counts as
// a card out there: the number is skipped rather than given twice.
void TestOutstandingCards::unknownKindCountsAsOutThere()
{
    QTemporaryDir dir;
    // Starts from a withdrawal, so a correctly read kind would leave number 5 not out there; the
    // overwritten kind must turn that into a card out there.
    CardRegister(dir.path()).append(card(CardKind::Withdrawal, 5, 0));
    QFile file(QDir(dir.path()).filePath(QStringLiteral("karty.dbf")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Finds the kind text in the raw file and overwrites it in place with text of the same length,
    // 15 characters padded with blanks. The record layout and file size stay intact, and only the
    // kind becomes unknown.
    const qsizetype at = file.readAll().indexOf("Withdrawal card");
    QVERIFY(at > 0);
    QVERIFY(file.seek(at));
    file.write("Someday card   ");
    file.close();
    const OutstandingCards cards = OutstandingCards::read(dir.path(), 1);
    // An unknown kind is not a read problem: problem() stays empty while number 5 is reported with
    // a generic reason that names no holder.
    QCOMPARE(cards.problem(), QString());
    QVERIFY(cards.contains(5));
    QCOMPARE(cards.reason(5), QStringLiteral("the register holds a card of it never withdrawn"));
}

// Each row puts karty.dbf into one state. An absent or empty register counts as no register with
// no problem; every other state expects a problem starting with the given text.
void TestOutstandingCards::registerThatCannotBeReadCountsAsNone_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("problem"); // the start of the problem told; empty: none
    QTest::newRow("absent") << "absent"
                            << "";
    QTest::newRow("empty") << "empty"
                           << "";
    QTest::newRow("damaged header") << "damaged"
                                    << "card register unreadable: ";
    // For a table of another layout, the expected text runs as far as "is damaged"; the other
    // unreadable rows fix only the prefix.
    QTest::newRow("other layout") << "other layout"
                                  << "card register unreadable: karty.dbf is damaged";
    QTest::newRow("a folder in its place") << "folder"
                                           << "card register unreadable: ";
    QTest::newRow("no permission") << "no permission"
                                   << "card register unreadable: ";
}

void TestOutstandingCards::registerThatCannotBeReadCountsAsNone()
{
    QFETCH(QString, state);
    QFETCH(QString, problem);
    // An effective user ID of 0 is not stopped by file permissions, so clearing them could not
    // make the file unreadable; the row is skipped rather than failed.
    if (state == QLatin1String("no permission") && ::geteuid() == 0)
        QSKIP("root reads every file");
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("karty.dbf"));
    if (state == QLatin1String("empty")) {
        // A register with the expected fields but no records.
        dbf::createTable(path, cardregister::fields());
    } else if (state == QLatin1String("damaged")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only three bytes are written, so the file does not hold a readable table.
        file.write("\x8b\x01\x02");
    } else if (state == QLatin1String("other layout")) {
        // A valid table with a single 10-character field NAME: it opens, but its fields are not
        // the register's.
        dbf::createTable(path, {dbf::FieldDef{QStringLiteral("NAME"), dbf::FieldType::Character, 10, 0, 1}});
    } else if (state == QLatin1String("folder")) {
        // A folder with the register's name stands where the file is expected.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("karty.dbf")));
    } else if (state == QLatin1String("no permission")) {
        // Writes a real card first, then clears every permission bit. A register that does hold a
        // card but cannot be opened still yields no cards.
        CardRegister(dir.path()).append(card(CardKind::UserCard, 5, 0));
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    }

    // Whatever the state, no card is returned; only problem() tells an absent or empty register
    // from an unreadable one.
    const OutstandingCards cards = OutstandingCards::read(dir.path(), 1);
    QCOMPARE(cards.size(), 0);
    if (problem.isEmpty())
        QCOMPARE(cards.problem(), QString());
    else
        QVERIFY2(cards.problem().startsWith(problem), qPrintable(cards.problem()));
}

QTEST_MAIN(TestOutstandingCards)
#include "TestOutstandingCards.moc"
