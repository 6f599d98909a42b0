// The card register's table: what each kind of card leaves in it, appends that survive a crash or a
// full disk, and a register damaged by another program reported and left as it is.
#include "CardRegisterFixture.h"
#include "TableFixture.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/TableCreator.h"
#include "register/CardRegister.h"

#include <QFileInfo>
#include <QTest>
#include <QtEndian>

// Lets QTest data columns and QFETCH carry CardRecord values.
Q_DECLARE_METATYPE(CardRecord)

namespace {

QString stored(Table &table, const char *field)
{
    return table.fieldByName(QString::fromLatin1(field)).asString();
}

// Returns the PlatformError message, or an empty string when the append succeeds. Exceptions of
// other types propagate and fail the test.
QString appendError(CardRegister &cards, const CardRecord &card)
{
    try {
        cards.append(card);
    } catch (const PlatformError &error) {
        return error.message();
    }
    return {};
}

// The records read are discarded; only whether readAll throws matters here.
QString readError(const CardRegister &cards)
{
    try {
        cards.readAll();
    } catch (const PlatformError &error) {
        return error.message();
    }
    return {};
}

// A register holding a user card and its duplicate.
CardRegister registerOfTwo(const QTemporaryDir &dir)
{
    // The two cards take indices 0 and 1. Later tests rebuild them with userCard to check that
    // they survive.
    CardRegister cards(dir.path());
    cards.append(userCard(0));
    cards.append(userCard(1, CardKind::Duplicate));
    return cards;
}

} // namespace

class TestCardRegister : public QObject {
    Q_OBJECT

private slots:
    void keepsEveryKindOfCard_data();
    void keepsEveryKindOfCard();
    void madeOnFirstUseInTheProgramsFormat();
    void crashAtEachWriteKeepsEarlierCards_data();
    void crashAtEachWriteKeepsEarlierCards();
    void fullDiskNamesTheRegisterAndNextAppendTries();
    void damagedRegisterIsReportedAndLeftAsItIs_data();
    void damagedRegisterIsReportedAndLeftAsItIs();
    void recordIsCompletedInPlace_data();
    void recordIsCompletedInPlace();
    void unfinishedRecordsAreSettledOnce();
    void olderRegisterIsReadAndMovedOnFirstAppend();
    void highestIndexCountsEveryAttemptOfTheCode();
};

void TestCardRegister::keepsEveryKindOfCard_data()
{
    QTest::addColumn<CardRecord>("card");
    QTest::addColumn<QString>("kind");     // KIND as stored
    QTest::addColumn<QString>("verified"); // VERIFIED as stored
    QTest::addColumn<QString>("rights");   // RIGHTS as stored

    CardRecord user = userCard(0);
    user.verification = Verification::Verified;
    QTest::newRow("user card, verified") << user << "User card"
                                         << "Verified"
                                         << "8001FF0000A5000000000001";

    CardRecord duplicate = userCard(15, CardKind::Duplicate);
    // The chained assignment sets both numbers to 65535, the largest 16-bit unsigned value.
    duplicate.holderNumber = duplicate.cardNumber = 65535;
    duplicate.verification = Verification::NoAnswer;
    duplicate.role = QStringLiteral("User");
    QTest::newRow("duplicate, no answer") << duplicate << "Duplicate"
                                          << "No answer"
                                          << "8001FF0000A5000000000001";

    CardRecord withdrawal = userCard(3, CardKind::Withdrawal);
    withdrawal.verification = Verification::OtherCode;
    withdrawal.codeRead = QStringLiteral("1048575/65535/15");
    QTest::newRow("withdrawal, other code") << withdrawal << "Withdrawal card"
                                            << "Other code"
                                            << "";

    CardRecord lackOfAssignment = userCard(2);
    lackOfAssignment.group = QStringLiteral("Lack of assignment!");
    // Twelve zero bytes are still stored as 24 hex zeros, unlike a withdrawal's empty rights. The
    // expected RIGHTS text is upper-case hex even though userCard builds it from lower-case.
    lackOfAssignment.rights = QByteArray(12, '\0');
    lackOfAssignment.surname = QString(40, QLatin1Char('S'));
    QTest::newRow("user card without rights, longest surname") << lackOfAssignment << "User card"
                                                               << ""
                                                               << "000000000000000000000000";

    // Reader cards store no verification and no rights, whatever their mode.
    for (const char *mode : {"New reader", "Existing reader", "Change system code"})
        QTest::addRow("reader card, %s", mode) << readerCard(QString::fromLatin1(mode)) << "Reader card"
                                               << ""
                                               << "";
}

void TestCardRegister::keepsEveryKindOfCard()
{
    QFETCH(CardRecord, card);
    QFETCH(QString, kind);
    QFETCH(QString, verified);
    QFETCH(QString, rights);
    QTemporaryDir dir;
    CardRegister cards(dir.path());
    cards.append(card);

    // A round trip through the register must give back exactly one card, equal in every field.
    const QList<CardRecord> found = cards.readAll();
    QCOMPARE(found.size(), 1);
    QCOMPARE(differences(found[0], card), QString());

    // As another program sees the table.
    Table table(cards.filePath());
    table.open();
    QCOMPARE(stored(table, "KIND"), kind);
    QCOMPARE(stored(table, "VERIFIED"), verified);
    QCOMPARE(stored(table, "RIGHTS"), rights);
    QCOMPARE(table.fieldByName(QStringLiteral("DATE")).isNull(), false);
    QCOMPARE(stored(table, "CLOCK"), card.when.time().toString(QStringLiteral("HH:mm:ss")));
    const bool readerKind = card.kind == CardKind::ReaderCard;
    // HOLDER is null exactly for reader cards, and ID_CZYT exactly for the other kinds.
    QCOMPARE(table.fieldByName(QStringLiteral("HOLDER")).isNull(), readerKind);
    QCOMPARE(table.fieldByName(QStringLiteral("ID_CZYT")).isNull(), !readerKind);
}

void TestCardRegister::madeOnFirstUseInTheProgramsFormat()
{
    QTemporaryDir dir;
    CardRegister cards(dir.path());
    // Reading a register that does not exist yet gives an empty list and does not create the file.
    QCOMPARE(cards.readAll().size(), 0);
    QVERIFY(!QFileInfo::exists(cards.filePath()));

    cards.append(userCard(0));
    cards.append(readerCard(QStringLiteral("New reader")));
    cards.append(userCard(1, CardKind::Duplicate));
    const QByteArray bytes = fileBytes(cards.filePath());
    QCOMPARE(QFileInfo(cards.filePath()).fileName(), QStringLiteral("karty.dbf"));
    QCOMPARE(uchar(bytes[0]), uchar(0x03)); // no memo fields, no memo file
    // Only the stored value is checked; its meaning is not asserted here.
    QCOMPARE(uchar(bytes[29]), uchar(0xC8));
    // The file must end with the 0x1A end mark after every append.
    QCOMPARE(bytes.back(), '\x1A');
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("karty.dbt"))));
    // No karty.dbf.new file may be left beside the register once the appends finish.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("karty.dbf.new"))));

    const QList<CardRecord> found = cards.readAll();
    // Records come back in the order they were appended, whatever their kind.
    QCOMPARE(found.size(), 3);
    QCOMPARE(found[0].kind, CardKind::UserCard);
    QCOMPARE(found[1].kind, CardKind::ReaderCard);
    QCOMPARE(found[2].kind, CardKind::Duplicate);
}

void TestCardRegister::crashAtEachWriteKeepsEarlierCards_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("torn");
    // The record with its end mark, its flush, the header's date and count, their flush.
    for (int failAt = 1; failAt <= 4; ++failAt) {
        QTest::addRow("step %d", failAt) << failAt << false;
        QTest::addRow("step %d torn", failAt) << failAt << true;
    }
}

void TestCardRegister::crashAtEachWriteKeepsEarlierCards()
{
    QFETCH(int, failAt);
    QFETCH(bool, torn);
    QTemporaryDir dir;
    CardRegister cards = registerOfTwo(dir);
    CountingWriter writer;
    writer.failAt = failAt;
    writer.tornWrite = torn;
    cards.setFileWriter(&writer);
    QVERIFY(
        appendError(cards, readerCard(QStringLiteral("New reader"))).startsWith(QLatin1String("injected")));
    // Steps stop at failAt, so no write is tried after the injected failure.
    QCOMPARE(writer.steps, failAt);

    // The program stops and starts again: the two cards are there, the third whole or not at all.
    cards.setFileWriter(nullptr);
    QList<CardRecord> found = cards.readAll();
    // A third record may appear only when the failure came after the record and its flush had both
    // gone through. At step 3 or 4 it is whole; at step 1 or 2 it must be absent.
    QVERIFY(found.size() == 2 || (found.size() == 3 && failAt > 2));
    QCOMPARE(differences(found[0], userCard(0)), QString());
    QCOMPARE(differences(found[1], userCard(1, CardKind::Duplicate)), QString());

    // The next card lands after them, over any leftover.
    const int before = int(found.size());
    cards.append(userCard(2, CardKind::Duplicate));
    found = cards.readAll();
    QCOMPARE(found.size(), before + 1);
    QCOMPARE(differences(found.last(), userCard(2, CardKind::Duplicate)), QString());
}

void TestCardRegister::fullDiskNamesTheRegisterAndNextAppendTries()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    CardRegister cards = registerOfTwo(dir);
    QString message;
    {
        // The limit leaves room for only 10 more bytes. It lasts until the closing brace, so the
        // later append runs without it.
        const FileSizeLimit limit(QFileInfo(cards.filePath()).size() + 10);
        message = appendError(cards, userCard(2, CardKind::Duplicate));
    }
    // The message names the register file and then gives the system's reason.
    QCOMPARE(message, QStringLiteral("Cannot write to karty.dbf: File too large."));
    // The failed append must leave the count at the two cards already there.
    QCOMPARE(cards.readAll().size(), 2);

    // Once the limit is gone, the same append must succeed, with no cleanup call needed first.
    cards.append(userCard(2, CardKind::Duplicate));
    QCOMPARE(cards.readAll().size(), 3);
#else
    QSKIP("needs a file size limit");
#endif
}

void TestCardRegister::damagedRegisterIsReportedAndLeftAsItIs_data()
{
    QTest::addColumn<QString>("damage");
    // An empty appendMessage means the damage does not stop appends; only reading reports it.
    QTest::addColumn<QString>("appendMessage"); // empty: appends go on
    QTest::addColumn<QString>("readMessage");
    QTest::newRow("other fields")
        << "fields"
        << "karty.dbf is damaged: field 3 is KIND C 14 where the card register keeps KIND C 15."
        << "karty.dbf is damaged: field 3 is KIND C 14 where the card register keeps KIND C 15.";
    QTest::newRow("another table")
        << "table"
        << "karty.dbf is damaged: it has 1 fields where the card register keeps 20."
        << "karty.dbf is damaged: it has 1 fields where the card register keeps 20.";
    QTest::newRow("header cut short")
        << "short"
        << "karty.dbf is damaged: the file is 31 bytes long, shorter than a table header."
        << "karty.dbf is damaged: the file is 31 bytes long, shorter than a table header.";
    // For a short count, the read message also says how many records were read.
    QTest::newRow("records cut off")
        << "count"
        << "karty.dbf is damaged: the header counts 3 records but only 2 are present."
        << "karty.dbf is damaged: the header counts 3 records but only 2 are present; 2 records are read.";
    QTest::newRow("a kind the register does not know")
        << "kind"
        << ""
        << "karty.dbf is damaged: record 2 has the kind 'Lost card', which the card register does not know.";
}

void TestCardRegister::damagedRegisterIsReportedAndLeftAsItIs()
{
    QFETCH(QString, damage);
    QFETCH(QString, appendMessage);
    QFETCH(QString, readMessage);
    QTemporaryDir dir;
    CardRegister cards = registerOfTwo(dir);
    QByteArray bytes = fileBytes(cards.filePath());
    if (damage == QLatin1String("fields")) {
        // Field descriptors start at offset 32, so 32 * 3 is the third one (KIND); byte 16 of a
        // descriptor holds its width.
        bytes[32 * 3 + 16] = char(14); // KIND one narrower
    } else if (damage == QLatin1String("table")) {
        QFile::remove(cards.filePath());
        // The new file is a valid table with a single numeric field, so it is damaged only from
        // the register's point of view.
        dbf::createTable(cards.filePath(), {{QStringLiteral("NUMBER"), dbf::FieldType::Numeric, 5, 0, 0}});
        bytes = fileBytes(cards.filePath());
    } else if (damage == QLatin1String("short")) {
        // This leaves 31 bytes, one short of the 32-byte table header.
        bytes.truncate(31);
    } else if (damage == QLatin1String("count")) {
        // The count at offset 4 claims three records while only two follow.
        qToLittleEndian<quint32>(3, bytes.data() + 4);
    } else if (damage == QLatin1String("kind")) {
        // KIND is 15 characters wide, padded with spaces. The search finds the second record's
        // value, and the replacement keeps its length, so only the kind text changes.
        const qsizetype kind = bytes.lastIndexOf("Duplicate      ");
        bytes.replace(kind, 15, "Lost card      ");
    }
    writeFileBytes(cards.filePath(), bytes);

    QCOMPARE(readError(cards), readMessage);
    QCOMPARE(appendError(cards, userCard(2, CardKind::Duplicate)), appendMessage);
    // When an append is refused, the file must be byte-for-byte as the damage left it.
    if (!appendMessage.isEmpty())
        QCOMPARE(fileBytes(cards.filePath()), bytes);
}

// A record appended "being written" gets its outcome over itself, in one write: a crash at that
// write or its flush leaves it being written or complete, and nothing else changes.
void TestCardRegister::recordIsCompletedInPlace_data()
{
    QTest::addColumn<int>("failAt"); // 0: no failure; 1: the write, 2: its flush
    QTest::newRow("completed") << 0;
    QTest::newRow("crash at the write") << 1;
    QTest::newRow("crash at the flush") << 2;
}

void TestCardRegister::recordIsCompletedInPlace()
{
    QFETCH(int, failAt);
    QTemporaryDir dir;
    CardRegister cards = registerOfTwo(dir);
    CardRecord card = userCard(2, CardKind::Duplicate);
    card.outcome = CardOutcome::BeingWritten;
    // append returns the zero-based record number, here 2 after the two earlier cards.
    QCOMPARE(cards.append(card), 2);
    const CardRecord beingWritten = card;
    // Completing the record must not change the file's size, because the record is rewritten over
    // itself.
    const QByteArray before = fileBytes(cards.filePath());
    QCOMPARE(cards.readAll().last().outcome, CardOutcome::BeingWritten);

    card.outcome = CardOutcome::Failed;
    card.verification = Verification::OtherCode;
    card.codeRead = QStringLiteral("1/5/1");
    CountingWriter writer;
    writer.failAt = failAt;
    cards.setFileWriter(&writer);
    try {
        cards.complete(2, card);
        // This line is reached only when no failure was injected.
        QCOMPARE(failAt, 0);
    } catch (const PlatformError &error) {
        QVERIFY2(error.message().startsWith(QLatin1String("injected")), qPrintable(error.message()));
    }
    // Without a failure the writer counts exactly two steps: one write and one flush.
    QCOMPARE(writer.steps, failAt ? failAt : 2); // one write, one flush

    const QByteArray after = fileBytes(cards.filePath());
    QCOMPARE(after.size(), before.size());
    const QList<CardRecord> found = cards.readAll();
    QCOMPARE(found.size(), 3);
    QCOMPARE(differences(found[0], userCard(0)), QString());
    QCOMPARE(differences(found[1], userCard(1, CardKind::Duplicate)), QString());
    // A crash at the write leaves the record as appended. A crash at the flush comes after the
    // write, so the completed card is read back.
    QCOMPARE(differences(found[2], failAt == 1 ? beingWritten : card), QString());

    cards.setFileWriter(nullptr);
    // The next append must succeed straight after an injected failure during complete.
    QVERIFY(appendError(cards, userCard(3)).isEmpty()); // the header was never touched
    QCOMPARE(cards.readAll().size(), 4);
    try {
        // The register holds records 0 to 3, so 7 is out of range. The message numbers records
        // from one, so zero-based 7 appears as record 8.
        cards.complete(7, card);
        QFAIL("a record the register does not hold was completed");
    } catch (const PlatformError &error) {
        QCOMPARE(error.message(), QStringLiteral("karty.dbf holds no record 8."));
    }
}

// Records a program left being written (it ended during the write) end the register; the next
// start tells them once and keeps them as of unknown outcome, reading no more than they are.
void TestCardRegister::unfinishedRecordsAreSettledOnce()
{
    QTemporaryDir dir;
    CardRegister cards = registerOfTwo(dir);
    // With no record being written, there is nothing to settle.
    QVERIFY(cards.settleUnfinished().isEmpty());
    CardRecord card = userCard(2, CardKind::Duplicate);
    card.outcome = CardOutcome::BeingWritten;
    cards.append(card);

    // The record left BeingWritten comes back once, now marked UnknownOutcome, with its other
    // fields unchanged.
    const QList<CardRecord> settled = cards.settleUnfinished();
    QCOMPARE(settled.size(), 1);
    card.outcome = CardOutcome::UnknownOutcome;
    QCOMPARE(differences(settled[0], card), QString());
    // The new outcome is stored in the file, not only returned.
    QCOMPARE(cards.readAll().last().outcome, CardOutcome::UnknownOutcome);
    QVERIFY(cards.settleUnfinished().isEmpty()); // told once

    // A register whose directory path does not exist settles to an empty list instead of throwing.
    QVERIFY(CardRegister(dir.filePath(QStringLiteral("none"))).settleUnfinished().isEmpty());
}

// A register made before records carried their outcome is read as it is, every record completed
// (as its verification found it); the first append moves it to the present layout once.
void TestCardRegister::olderRegisterIsReadAndMovedOnFirstAppend()
{
    QTemporaryDir dir;
    CardRegister cards(dir.path());
    CardRecord failed = userCard(1, CardKind::Duplicate);
    failed.verification = Verification::NoAnswer;
    failed.outcome = CardOutcome::Failed;
    cards.append(userCard(0));
    cards.append(failed);
    const QByteArray older = olderRegisterLayout(fileBytes(cards.filePath()));
    writeFileBytes(cards.filePath(), older);
    // The header is 32 bytes followed by 19 descriptors of 32 bytes, so the terminator sits at 32
    // * 20 = 640.
    QCOMPARE(uchar(older[32 * 20]), uchar(0x0D)); // 19 fields

    QList<CardRecord> found = cards.readAll();
    QCOMPARE(found.size(), 2);
    QCOMPARE(differences(found[0], userCard(0)), QString());
    // The record whose verification got no answer reads back as Failed, even though the older
    // layout has no outcome bytes.
    QCOMPARE(differences(found[1], failed), QString());
    QVERIFY(cards.settleUnfinished().isEmpty());
    QCOMPARE(fileBytes(cards.filePath()), older); // reading changes nothing

    CardRecord next = userCard(2, CardKind::Duplicate);
    next.outcome = CardOutcome::BeingWritten;
    // Moving the file to the present layout keeps the numbering, so the new record is still number
    // 2.
    QCOMPARE(cards.append(next), 2);
    found = cards.readAll();
    QCOMPARE(found.size(), 3);
    QCOMPARE(differences(found[0], userCard(0)), QString());
    QCOMPARE(differences(found[1], failed), QString());
    QCOMPARE(differences(found[2], next), QString());
    const QByteArray moved = fileBytes(cards.filePath());
    // With the outcome field added, the terminator moves to 32 + 20 * 32 = 672.
    QCOMPARE(uchar(moved[32 * 21]), uchar(0x0D)); // 20 fields
    // The rewritten file must give no read permission to group or others.
    QCOMPARE(QFileInfo(cards.filePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
             QFileDevice::Permissions());
    // Completing with a card whose outcome is left at its default reads back as Written.
    cards.complete(2, userCard(2, CardKind::Duplicate));
    QCOMPARE(cards.readAll().last().outcome, CardOutcome::Written);
}

void TestCardRegister::highestIndexCountsEveryAttemptOfTheCode()
{
    QTemporaryDir dir;
    CardRegister cards(dir.path());
    // With no register file, there is no index to report.
    QCOMPARE(cards.highestIndex(1, 5), std::nullopt); // no register
    cards.append(userCard(2));
    CardRecord failed = userCard(6, CardKind::Duplicate);
    failed.outcome = CardOutcome::Failed;
    cards.append(failed);
    CardRecord otherSystem = userCard(9, CardKind::Duplicate);
    otherSystem.systemCode = 2;
    cards.append(otherSystem);
    cards.append(userCard(4, CardKind::Withdrawal));
    cards.append(readerCard(QStringLiteral("New reader")));
    // For system 1 and holder 5, the indices are 2, the failed 6 and the withdrawal's 4, so the
    // highest is 6. The failed attempt still counts, and the card of system 2 is ignored.
    QCOMPARE(cards.highestIndex(1, 5), 6);
    // Only the system-2 card, index 9, matches.
    QCOMPARE(cards.highestIndex(2, 5), 9);
    QCOMPARE(cards.highestIndex(1, 6), std::nullopt);
    QCOMPARE(cards.highestIndex(1, 0), std::nullopt); // configuration cards carry no holder's index
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestCardRegister)
#include "TestCardRegister.moc"
