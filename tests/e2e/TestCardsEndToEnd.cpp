// The whole program against the simulated programmer and its door readers: the operator keeps the
// registers, writes configuration, user, duplicate and withdrawal cards, holds them to readers and
// reads them back.
#include "ProgramUnderTest.h"
#include "app/TForm1.h"
#include "card/TForm3.h"
#include "card/TForm4.h"
#include "platform/base/Pause.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DBEdit.h"
#include "records/ReadersPage.h"
#include "records/UsersPage.h"
#include "card/CardCode.h"
#include "platform/dbase/TableCreator.h"
#include "register/CardRegister.h"
#include "register/CardRegisterFixture.h"
#include "register/CardRegisterWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

namespace {
// Exact texts compared with program.takeMessages(): the result of "Read" for a card of another
// system code, the result of "Read" for a configuration card, and the confirmation after a system
// code is written.
const QString DifferentSystem =
    QStringLiteral("Searching result: Comes from different system cards or lack card.");
const QString ConfigurationCard = QStringLiteral("Searching result: Configurational card");
const QString SystemCodeRecorded = QStringLiteral("Konfiguration: System code was recorded");

// A file that cannot be opened gives an empty array, so a missing file reads the same as an empty
// one.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate means an empty array leaves a zero-length file; if the file cannot be opened, nothing
// is written and nothing is reported.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// User 4321, Nowak Anna, in the group "Staff" (reader 10), stored before the program opens the tables.
void addUser4321(const QString &folder)
{
    // The group row goes in first because the user row names its group by the string "Staff", not
    // by ID_GRUPY; setting P10 gives the group reader 10, as the comment above says.
    Table groups(QDir(folder).filePath(QStringLiteral("grupa.dbf")));
    groups.open();
    groups.insert();
    groups.fieldByName(QStringLiteral("ID_GRUPY")).setAsInteger(1);
    groups.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Staff"));
    groups.fieldByName(QStringLiteral("P10")).setAsBoolean(true);
    groups.post();
    Table users(QDir(folder).filePath(QStringLiteral("osoby.dbf")));
    users.open();
    users.insert();
    users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(4321);
    users.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Nowak"));
    users.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Anna"));
    users.fieldByName(QStringLiteral("GROUP")).setAsString(QStringLiteral("Staff"));
    // Index 0 matches the index that writeCardImageOf4321 encodes, so the simulated card is this
    // user's current card ("older layout" expects "current card").
    users.fieldByName(QStringLiteral("INDEX")).setAsInteger(0);
    users.post();
}

// The image of a card of user 4321 (system code 1, index 0), as the simulator loads it.
void writeCardImageOf4321(const QString &path)
{
    // A 32-byte image of zeros with the 8 bytes of the encoded code frame at offsets 4 to 11;
    // every other byte stays zero.
    QByteArray image(32, '\0');
    const CodeFrame frame = EncodeCodeFrame(MakeCardCode(1, 4321, 0));
    for (int i = 0; i < 8; ++i)
        image[4 + i] = char(frame[size_t(i)]);
    writeBytes(path, image);
}
} // namespace

// Each slot builds its own ProgramUnderTest, so no program state carries over from one test to the
// next.
class TestCardsEndToEnd : public QObject {
    Q_OBJECT
private slots:
    // Writes system code 4242 and adds readers up to 11, then configures only reader 10. First it
    // uses a "New reader" card, which a reader still on code 1 accepts. Then it uses an "Existing
    // reader" card, which the reader now accepts under 4242.
    void configurationCardsSetUpReaders()
    {
        ProgramUnderTest program;
        QVERIFY(program.started());
        program.logInAndConnect(QStringLiteral("A"));
        QCOMPARE(program.state.Connected, 1);
        program.writeSystemCode(QStringLiteral("4242"));
        QCOMPARE(program.takeMessages(), QStringList{SystemCodeRecorded});
        QCOMPARE(program.state.SystemCode, 4242);
        program.addReadersUpTo(11);
        ReadersPage &readers = *program.form1().readersPage;

        // A reader fresh from the maker answers to system code 1: "New reader".
        program.selectReader(10);
        // Confirms that reader 10 is the current row of Table2 before its configuration card is
        // written.
        QCOMPARE(program.form1().Table2->fieldByName(QStringLiteral("ID_CZYT")).asInteger(), 10);
        program.saveReaderCard(readers.RadioButton3);
        // present() returns the simulated reader's answer; after the "New reader" card, reader 10
        // holds S=4242 with flags 00.
        QCOMPARE(program.present(10), QStringLiteral("configured S=4242 addr=3/2/40 time=2 flags=00"));
        QVERIFY(program.read()); // its card code carries code 1, not this installation's
        QCOMPARE(program.takeMessages(), QStringList{DifferentSystem});

        // From then on it answers to the installation's code: "Existing reader".
        program.saveReaderCard(readers.RadioButton1, true);
        // Only the flags change, from 00 to 04, once the "Existing reader" card is used; reader 11
        // was added but never configured, so it still answers as a system-code mismatch.
        QCOMPARE(program.present(10), QStringLiteral("configured S=4242 addr=3/2/40 time=2 flags=04"));
        QCOMPARE(program.present(11), QStringLiteral("denied system")); // still on code 1
        QVERIFY(program.read());
        QCOMPARE(program.takeMessages(), QStringList{ConfigurationCard});
        // A configuration card is reported only by a message; the info window (form4) opens only
        // for user cards.
        QVERIFY(!program.form4().isVisible());
    }

    // Both readers 10 and 20 get 4242, but the group holds only the right for 10. A user card
    // therefore gets three answers: granted at 10, a missing right at 20, and a wrong system at
    // 11, which is unconfigured.
    void userCardsOpenTheirDoors()
    {
        ProgramUnderTest program;
        QVERIFY(program.started());
        program.logInAndConnect(QStringLiteral("A"));
        program.writeSystemCode(QStringLiteral("4242"));
        program.addReadersUpTo(20);
        ReadersPage &readers = *program.form1().readersPage;
        for (int reader : {10, 20}) {
            program.selectReader(reader);
            program.saveReaderCard(readers.RadioButton3);
            QVERIFY(program.present(reader).startsWith(QStringLiteral("configured S=4242")));
        }
        program.addGroupWithRights({10});
        program.addUser(QStringLiteral("Kowal"));
        // Discards the messages from adding the group and the user, so later checks see only the
        // messages from card work.
        program.takeMessages();
        UsersPage &users = *program.form1().usersPage;
        QCOMPARE(users.DBEdit8->text(), QStringLiteral("Kowal"));

        // program(false) writes a regular card; program(true) further down writes a duplicate,
        // which raises the user's index.
        program.program(false);
        QCOMPARE(program.present(10), QStringLiteral("granted"));
        QCOMPARE(program.present(20), QStringLiteral("denied no-right"));
        QCOMPARE(program.present(11), QStringLiteral("denied system")); // never configured

        // "Read" identifies the holder.
        QVERIFY(program.read());
        // A user card produces no message; its result appears in form4 instead.
        QVERIFY(program.takeMessages().isEmpty());
        TForm4 &info = program.form4();
        QVERIFY(info.isVisible());
        QCOMPARE(info.DBText2->text(), QStringLiteral("Kowal"));
        QCOMPARE(info.DBText3->text(), QStringLiteral("Group 1"));
        QCOMPARE(info.DBText5->text(), QStringLiteral("1"));
        // Label1 shows the index the card itself carries: 0 for this first card, 1 for the first
        // duplicate read later.
        QCOMPARE(info.Label1->text(), QStringLiteral("0"));
        QCOMPARE(info.CardStatus1->text(), QStringLiteral("current card"));
        // Closing the info window here means the later isVisible() checks prove that each new read
        // opened it again.
        info.Button1->click();

        // A withdrawal card keeps the code and opens nothing.
        program.withdraw();
        // The withdrawal card still carries the user's code, so "Read" below still names Kowal,
        // but reader 10 no longer grants access.
        QCOMPARE(program.present(10), QStringLiteral("denied no-right"));
        QVERIFY(program.read());
        QVERIFY(info.isVisible());
        QCOMPARE(info.DBText2->text(), QStringLiteral("Kowal"));
        QCOMPARE(info.CardStatus1->text(), QStringLiteral("withdrawn"));
        info.Button1->click();

        // Two duplicates: once a reader has seen the newer, the older one counts as lost.
        program.program(true);
        // The first duplicate (index 1) is saved from the simulator into first-duplicate.img, to
        // be presented again later.
        QCOMPARE(program.saveCard(QStringLiteral("first-duplicate.img")), QStringLiteral("ok save"));
        // Writing a card moves to the next row (see verificationAfterWriting), so row 0, Kowal, is
        // selected again before the second duplicate.
        program.selectUserRow(0);
        program.program(true);
        // The second duplicate raises the user's index to 2; a failed write leaves it unchanged
        // (programmerLostDuringAWrite).
        QCOMPARE(users.DBEdit5->text(), QStringLiteral("2"));
        // Order matters: reader 10 must see duplicate 2 first. Only after that does the reloaded
        // duplicate 1 count as lost; before it, the reader had not seen the newer index.
        QCOMPARE(program.present(10), QStringLiteral("granted"));
        QCOMPARE(program.loadCard(QStringLiteral("first-duplicate.img")), QStringLiteral("ok load"));
        QCOMPARE(program.present(10), QStringLiteral("denied lost"));
        QVERIFY(program.read()); // the older duplicate still names its holder, with its own index
        QCOMPARE(info.DBText2->text(), QStringLiteral("Kowal"));
        // DBText4 shows the user's current index (2), while Label1 shows the card's own index (1),
        // which is why the status reads "replaced by duplicate 2".
        QCOMPARE(info.DBText4->text(), QStringLiteral("2"));
        QCOMPARE(info.Label1->text(), QStringLiteral("1"));
        QCOMPARE(info.CardStatus1->text(), QStringLiteral("replaced by duplicate 2"));
        QVERIFY(program.takeMessages().isEmpty());
    }

    // Reader 10 and Nowak's card are set up under 4242, and the card image is saved. Then 777 is
    // written. Reader 10 is moved to the new code, the old card is refused, and a freshly written
    // card works again.
    void changeOfSystemCodeMovesAReader()
    {
        ProgramUnderTest program;
        QVERIFY(program.started());
        program.logInAndConnect(QStringLiteral("A"));
        program.writeSystemCode(QStringLiteral("4242"));
        program.addReadersUpTo(10);
        ReadersPage &readers = *program.form1().readersPage;
        program.selectReader(10);
        program.saveReaderCard(readers.RadioButton3);
        QVERIFY(program.present(10).startsWith(QStringLiteral("configured S=4242")));
        program.addGroupWithRights({10});
        program.addUser(QStringLiteral("Nowak"));
        program.program(false);
        QCOMPARE(program.present(10), QStringLiteral("granted"));
        // old-code.img holds a card encoded with system code 4242.
        QCOMPARE(program.saveCard(QStringLiteral("old-code.img")), QStringLiteral("ok save"));
        program.takeMessages();

        // The new code: the old one moves to the Readers page's "Old code".
        program.writeSystemCode(QStringLiteral("777"));
        QCOMPARE(program.takeMessages(), QStringList{SystemCodeRecorded});
        // After 777 is written, Edit2 on the Readers page holds the previous code, 4242.
        QCOMPARE(readers.Edit2->text(), QStringLiteral("4242"));
        program.selectReader(10);
        // With RadioButton2, the reader card takes reader 10 from 4242 to 777; the check below
        // shows S=777 with flags 00.
        program.saveReaderCard(readers.RadioButton2);
        QVERIFY(readers.Edit2->isVisible());
        QVERIFY(program.takeMessages().isEmpty());
        QCOMPARE(program.present(10), QStringLiteral("configured S=777 addr=3/2/40 time=2 flags=00"));

        // Cards of the old code no longer open the door, nor are they this installation's.
        QCOMPARE(program.loadCard(QStringLiteral("old-code.img")), QStringLiteral("ok load"));
        // Reader 10 now answers to 777 only, so the 4242 card is refused as another system's card.
        QCOMPARE(program.present(10), QStringLiteral("denied system"));
        QVERIFY(program.read());
        QCOMPARE(program.takeMessages(), QStringList{DifferentSystem});
        QVERIFY(!program.form4().isVisible());

        // A card written now carries the new code.
        program.selectUserRow(0);
        program.program(false);
        QCOMPARE(program.present(10), QStringLiteral("granted"));
        QVERIFY(program.read());
        QVERIFY(program.form4().isVisible());
        QCOMPARE(program.form4().DBText2->text(), QStringLiteral("Nowak"));
    }

    // With "Verify cards after writing" ticked, each card is read back with the frames of "Read" and
    // the register keeps what was found; with it off the write sends what it always sent.
    void verificationAfterWriting_data()
    {
        // Each row sets whether verification is on and lists simulator commands separated by ';'.
        // It also gives the expected verification result stored in the register, the code read
        // back, and the single message expected, if any.
        QTest::addColumn<bool>("verify");
        QTest::addColumn<QString>("setUp"); // simulator commands before Kowal's card is written
        QTest::addColumn<int>("verification");
        QTest::addColumn<QString>("codeRead");
        QTest::addColumn<QString>("message"); // empty: the card was written and the next user is current
        const QString noAnswer =
            QStringLiteral("Verification: No card answered after the write: the card was not "
                           "verified. Hold the card still on the programmer. Write the card of Kowal "
                           "(1) again.");
        // With verification off, the register records NotVerified and the write shows no message.
        QTest::newRow("off") << false << QString() << int(Verification::NotVerified) << QString()
                             << QString();
        QTest::newRow("verified") << true << QString() << int(Verification::Verified) << QString()
                                  << QString();
        // "none" leaves no card on the programmer, so the read-back gets no answer.
        QTest::newRow("no card") << true << "none" << int(Verification::NoAnswer) << QString() << noAnswer;
        // After "drop-writes 6", a blank card does not take the six block writes, as the row name
        // says; it stays blank and the read-back gets no answer, as with no card at all.
        QTest::newRow("blank card that did not take the data")
            << true << "drop-writes 6" << int(Verification::NoAnswer) << QString() << noAnswer;
        // The card keeps Lis's earlier code, so the read-back finds system code 1, card number 2
        // (Lis, the second user) and index 0, reported as "1/2/0".
        QTest::newRow("card of another code that did not take the data")
            << true << "load lis.img;drop-writes 6" << int(Verification::OtherCode) << "1/2/0"
            << "Verification: The card answered with another code: the card did not take the data. Hold the "
               "card still on the programmer. Write the card of Kowal (1) again.\n\nCode read (system "
               "code/card number/index): 1/2/0";
    }
    // Lis's card is written and saved before the option is set, so the register's first record is
    // always NotVerified. Then the simulator card is blanked, and Kowal, on row 0, becomes the
    // user whose card is checked.
    void verificationAfterWriting()
    {
        QFETCH(bool, verify);
        QFETCH(QString, setUp);
        QFETCH(int, verification);
        QFETCH(QString, codeRead);
        QFETCH(QString, message);
        ProgramUnderTest program;
        QVERIFY(program.started());
        program.logInAndConnect(QStringLiteral("U"));
        program.addGroupWithRights({10});
        program.addUser(QStringLiteral("Kowal"));
        program.addUser(QStringLiteral("Lis"));
        program.program(false); // Lis's card, written before the option is chosen
        QCOMPARE(program.saveCard(QStringLiteral("lis.img")), QStringLiteral("ok save"));
        program.sim.command(QStringLiteral("blank"));
        program.selectUserRow(0);
        program.takeMessages();
        // The action toggles the option; the next line checks that the program state follows it.
        if (verify)
            program.form1().findChild<QAction *>(QStringLiteral("VerifyCards1"))->trigger();
        QCOMPARE(program.state.VerifyCards, verify);
        // A "load" command gets its file name expanded to the simulator's folder, so it finds the
        // lis.img saved above; every command must answer with "ok".
        for (const QString &command : setUp.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            QVERIFY(program.sim
                        .command(command.startsWith(QLatin1String("load "))
                                     ? QStringLiteral("load ") + program.sim.filePath(command.mid(5))
                                     : command)
                        .startsWith(QLatin1String("ok")));
        // Frames are counted before the write, so only frames from this write are checked.
        const qsizetype framesBefore = program.sim.loggedFrames().size();

        program.program(false);

        QCOMPARE(program.takeMessages(), message.isEmpty() ? QStringList() : QStringList{message});
        // The simulator logs frames asynchronously, so the count is polled. A write always sends
        // six block frames, and verification adds two read frames.
        QTRY_COMPARE(program.sim.loggedFrames().size(), framesBefore + (verify ? 8 : 6));
        const QList<SimulatorProcess::LoggedFrame> frames = program.sim.loggedFrames().mid(framesBefore);
        for (int block = 1; block <= 6; ++block)
            QCOMPARE(frames[block - 1].bytes.mid(2, 1), QByteArray("\x02"));
        if (verify) {
            // Both read-back frames are identical.
            QCOMPARE(frames[6].bytes, QByteArray::fromHex("5A030851"));
            QCOMPARE(frames[7].bytes, QByteArray::fromHex("5A030851"));
            // The expected gap is 250 + 2 × 100 = 450 ms; the accepted range, 440 to 799 ms,
            // allows 10 ms early and extra time for a loaded machine.
            const qint64 gap = frames[7].ms - frames[6].ms; // 250 ms and two ticks of 100 ms
            QVERIFY2(gap >= 440 && gap < 800, qPrintable(QString::number(gap)));
        }
        // The write window (form3) is closed afterwards, whether the write succeeded or failed.
        QVERIFY(!program.form3().isVisible());
        // A card found wrong keeps its holder current, for the card to be written again.
        QCOMPARE(program.form1().Table1->fieldByName(QStringLiteral("SURNAME")).asString(),
                 message.isEmpty() ? QStringLiteral("Lis") : QStringLiteral("Kowal"));

        // The register is read afresh from the working folder. Kowal's record has card number 1
        // and role "User". Its outcome is Written exactly when no message was expected, and Failed
        // otherwise.
        const QList<CardRecord> records = CardRegister(program.form1().workingDirectory()).readAll();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].surname, QStringLiteral("Lis"));
        QCOMPARE(records[0].verification, Verification::NotVerified);
        QCOMPARE(records[1].surname, QStringLiteral("Kowal"));
        QCOMPARE(records[1].cardNumber, 1);
        QCOMPARE(records[1].role, QStringLiteral("User"));
        QCOMPARE(int(records[1].verification), verification);
        QCOMPARE(records[1].codeRead, codeRead);
        QCOMPARE(records[1].outcome, message.isEmpty() ? CardOutcome::Written : CardOutcome::Failed);
    }

    // The programmer goes away in the middle of a duplicate's write: the operator is told, the
    // index is not raised and the same user stays current for the card to be written again.
    void programmerLostDuringAWrite_data()
    {
        QTest::addColumn<int>("lostAfterBlock");
        QTest::newRow("after block 3, frames still to send") << 3;
        QTest::newRow("after block 6, during the last pause") << 6;
    }
    void programmerLostDuringAWrite()
    {
        QFETCH(int, lostAfterBlock);
        ProgramUnderTest program;
        QVERIFY(program.started());
        program.logInAndConnect(QStringLiteral("A"));
        program.addGroupWithRights({10});
        program.addUser(QStringLiteral("Kowal"));
        program.addUser(QStringLiteral("Lis"));
        program.selectUserRow(0);
        program.takeMessages();

        // A pause is taken after each block. Counting pauses kills the simulator after the chosen
        // block: after 3, frames are still waiting to be sent; after 6, it dies inside the final
        // pause. The sleep keeps the real timing.
        int pauses = 0;
        setPauseFunction([&](int milliseconds) {
            if (++pauses == lostAfterBlock)
                program.sim.kill();
            QThread::msleep(static_cast<unsigned long>(milliseconds));
        });
        program.program(true);
        // The hook is cleared right after the write, because the lambda refers to this test's
        // local variables.
        setPauseFunction({});

        const QStringList messages = program.takeMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(QLatin1String("not written completely")) &&
                     messages[0].endsWith(QLatin1String("Write the card of Kowal (1) again.")),
                 qPrintable(messages[0]));
        // Killing the simulator closes the link, so the program is no longer connected.
        QCOMPARE(program.state.Connected, 0);
        Table &users = *program.form1().Table1;
        QCOMPARE(users.fieldByName(QStringLiteral("SURNAME")).asString(), QStringLiteral("Kowal"));
        QCOMPARE(users.fieldByName(QStringLiteral("INDEX")).asInteger(), 0);
        // Browse state shows that the user row was not left open for editing after the failed
        // write.
        QCOMPARE(users.state(), Table::State::Browse);
        QCOMPARE(program.form1().usersPage->DBEdit5->text(), QStringLiteral("0"));
        QVERIFY(!program.form3().isVisible());
        const QList<CardRecord> records = CardRegister(program.form1().workingDirectory()).readAll();
        QCOMPARE(records.size(), 1);
        // The register still records the attempted duplicate, with index 1 and a Failed outcome,
        // while the user's INDEX stays 0.
        QCOMPARE(records[0].index, 1);
        QCOMPARE(records[0].outcome, CardOutcome::Failed);
    }

    // A site's folder as an earlier release left it (the three tables "dorvane-tables create" makes),
    // and registers that another program damaged: "Read" shows the card as always with what the
    // register can say, the register's window opens, and a write stops before its first frame only
    // when the register cannot take the card's record.
    void everyCardWorkStandsOnAnyRegister_data()
    {
        // For each register state, the expected start of the card status in "Read", the expected
        // start of the register window's count, and whether a duplicate write goes ahead.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("readStatus");
        QTest::addColumn<QString>("windowCount");
        QTest::addColumn<bool>("writes");
        const QString unreadable = QStringLiteral("card register unreadable: ");
        // With no register file, and with an empty file, the register counts as holding zero
        // cards; "Read" and writing still work.
        QTest::newRow("three tables only")
            << "none" << "not in the card register" << "0 of 0 cards" << true;
        QTest::newRow("empty file") << "empty" << "not in the card register" << "0 of 0 cards" << true;
        // Twenty bytes of 'x' are shorter than a table header, so the register cannot be read and
        // the write is refused.
        QTest::newRow("damaged header")
            << "damaged" << unreadable + "karty.dbf is damaged: the file is 20 bytes long, shorter than a table header."
            << unreadable + "karty.dbf is damaged: the file is 20 bytes long, shorter than a table header." << false;
        // A valid table with a single NUMBER field is reported as having 1 field instead of 20.
        QTest::newRow("another layout")
            << "other" << unreadable + "karty.dbf is damaged: it has 1 fields where the card register keeps 20."
            << unreadable + "karty.dbf is damaged: it has 1 fields where the card register keeps 20." << false;
        // For a folder in the file's place and for a file without permissions, only the prefix is
        // compared, since the rest depends on the failure.
        QTest::newRow("unreadable") << "folder" << unreadable << unreadable << false;
        QTest::newRow("no permission") << "mode 000" << unreadable << unreadable << false;
        // A record converted to the older layout is still read: the window counts 1 of 1, and the
        // card shows as current because both hold index 0.
        QTest::newRow("older layout") << "older" << "current card" << "1 of 1 cards" << true;
    }
    void everyCardWorkStandsOnAnyRegister()
    {
        QFETCH(QString, state);
        QFETCH(QString, readStatus);
        QFETCH(QString, windowCount);
        QFETCH(bool, writes);
        // Root opens a file even when all its permission bits are cleared, so the "mode 000" row
        // cannot fail for root.
        if (state == QLatin1String("mode 000") && ::geteuid() == 0)
            QSKIP("every file opens for root");
        // The lambda prepares the folder before the program opens its tables: it runs
        // "dorvane-tables create" (waiting up to 10 s), adds user 4321, and then alters karty.dbf
        // according to the row.
        ProgramUnderTest program([&](const QString &folder) {
            QProcess tables;
            tables.start(QDir(QStringLiteral(DORVANE_BIN_DIR)).filePath(QStringLiteral("dorvane-tables")),
                         {QStringLiteral("create"), folder});
            QVERIFY(tables.waitForFinished(10000) && tables.exitCode() == 0);
            addUser4321(folder);
            const QString path = QDir(folder).filePath(QStringLiteral("karty.dbf"));
            if (state == QLatin1String("empty"))
                writeBytes(path, {});
            if (state == QLatin1String("damaged"))
                writeBytes(path, QByteArray(20, 'x'));
            if (state == QLatin1String("other"))
                dbf::createTable(path, {{QStringLiteral("NUMBER"), dbf::FieldType::Numeric, 5, 0, 0}});
            if (state == QLatin1String("folder"))
                QVERIFY(QDir().mkdir(path));
            if (state == QLatin1String("mode 000")) {
                writeBytes(path, QByteArray(20, 'x'));
                QFile::setPermissions(path, {});
            }
            if (state == QLatin1String("older")) {
                CardRegister cards(folder);
                CardRecord card;
                // The record uses the same system code 1 and number 4321 as the simulated card
                // image, so "Read" can match the card against it.
                card.when = QDateTime::currentDateTime().addDays(-400);
                card.systemCode = 1;
                card.cardNumber = card.holderNumber = 4321;
                card.surname = QStringLiteral("Nowak");
                cards.append(card);
                // The register is written in its current layout first and then rewritten through
                // olderRegisterLayout.
                writeBytes(path, olderRegisterLayout(readBytes(path)));
            }
        });
        QVERIFY(program.started());
        writeCardImageOf4321(program.sim.filePath(QStringLiteral("4321.img")));
        QCOMPARE(program.loadCard(QStringLiteral("4321.img")), QStringLiteral("ok load"));
        program.logInAndConnect(QStringLiteral("A"));
        QVERIFY(program.takeMessages().isEmpty());

        QVERIFY(program.read());
        QVERIFY(program.takeMessages().isEmpty());
        TForm4 &info = program.form4();
        QVERIFY(info.isVisible());
        QCOMPARE(info.DBText2->text(), QStringLiteral("Nowak"));
        // Only the start is compared, because an unreadable register gives a status that continues
        // with the failure's reason.
        QVERIFY2(info.CardStatus1->text().startsWith(readStatus), qPrintable(info.CardStatus1->text()));
        info.Button1->click();

        CardRegisterWindow *window = program.openCardRegister();
        QVERIFY(window && window->isVisible());
        const QString count = window->findChild<QLabel *>(QStringLiteral("CardCount"))->text();
        QVERIFY2(count.startsWith(windowCount), qPrintable(count));
        window->close();

        const qsizetype framesBefore = program.sim.loggedFrames().size();
        // A duplicate write, from index 0 to 1, of user 4321.
        program.program(true);
        const QStringList messages = program.takeMessages();
        Table &users = *program.form1().Table1;
        if (writes) {
            QCOMPARE(messages, QStringList());
            // A write that goes ahead sends all six block frames, records index 1 as Written, and
            // raises INDEX to 1.
            QTRY_COMPARE(program.sim.loggedFrames().size(), framesBefore + 6);
            const QList<CardRecord> records = CardRegister(program.form1().workingDirectory()).readAll();
            QCOMPARE(records.last().index, 1);
            QCOMPARE(records.last().outcome, CardOutcome::Written);
            QCOMPARE(users.fieldByName(QStringLiteral("INDEX")).asInteger(), 1);
        } else {
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages[0].contains(
                         QLatin1String("The card was not written: the card register cannot record it. ")),
                     qPrintable(messages[0]));
            // A refused write sends no frame at all and leaves INDEX at 0.
            QCOMPARE(program.sim.loggedFrames().size(), framesBefore);
            QCOMPARE(users.fieldByName(QStringLiteral("INDEX")).asInteger(), 0);
        }
        // In every row, the user row stays on user 4321.
        QCOMPARE(users.fieldByName(QStringLiteral("NUMBER")).asInteger(), 4321);
    }
};

QTEST_MAIN(TestCardsEndToEnd)
#include "TestCardsEndToEnd.moc"
