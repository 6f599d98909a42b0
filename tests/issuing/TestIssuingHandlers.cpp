/*
 * Exercises the handlers of the three card-writing buttons through data-driven Qt Test slots:
 * "Program" (Button4), "Delete withdrawal" (Button3) and "Save to card" (Button12). Each slot
 * builds an IssuingFixture from users, groups and readers rows, presses a button, and then checks
 * the recorded message boxes and pauses, the link trace, the written card, the stored users table
 * and the card register. setPauseFunction installs a hook that runs at each pause of a write, so a
 * test can read state or post events in the middle of the write. The hook captures the test's
 * locals by reference, so each test clears it with an empty function right after the press.
 * Helpers in the anonymous namespace build the expected register records and the byte image that
 * DoorReader is shown.
 */
#include "IssuingFixture.h"

#include "DoorReader.h"
#include "TableFixture.h"
#include "card/CardPassword.h"
#include "common/TestSupport.h"
#include "platform/base/Pause.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbase/TableCreator.h"
#include "platform/dbcontrols/DBGrid.h"
#include "register/CardRegisterFixture.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <utility>

// Registers the record types with the meta-type system so that QTest::addColumn and QFETCH can
// carry them, and lists of them, in data rows.
Q_DECLARE_METATYPE(UserRecord)
Q_DECLARE_METATYPE(ReaderRecord)
Q_DECLARE_METATYPE(CardRecord)

namespace {
// Payload hex that the tests expect when a card grants no reader: for a user whose group name
// matches no group, and for withdrawal cards.
const QByteArray kNoRights = "00 00 00 A5 00 00 00 A5 00 00 00 A5 00 00 00 A5";

// Groups that most tests share. "Staff" lists five reader numbers and the other two list none, so
// user 8 of "Guests" gets a card without rights.
const QList<GroupRecord> kGroups{
    {QStringLiteral("Staff"), {1, 3, 10, 24, 96}},
    {QStringLiteral("Guests"), {}},
    {QStringLiteral("Full"), {}},
};

// Clicks synchronously: the handler runs to its end, pauses included, before the next test line,
// unlike postClick whose events wait for the event loop.
void click(QAbstractButton *button)
{
    button->click();
}

// Queues a left click, as the window system delivers a click made while the thread sleeps.
void postClick(QWidget *widget, const QPoint &position)
{
    // Posts a press and then a release. Neither is handled until something runs the event loop,
    // which in these tests happens only after the write's click() returns.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        // Press events carry LeftButton in the button state and release events carry NoButton, as
        // a real click would. The global position is derived from the widget so the two positions
        // agree, and Qt takes ownership of each posted event.
        QCoreApplication::postEvent(widget, new QMouseEvent(type, position, widget->mapToGlobal(position),
                                                            Qt::LeftButton, buttons, Qt::NoModifier));
    }
}

// The three buttons that write a card: "Program" (with " Duplicate card" set), "Delete withdrawal "
// and "Save to card".
void addCardButtonRows()
{
    // Rows hold object names. The handlers look users-page buttons up with findChild, while
    // Button12 sits on the readers page and is reached directly.
    QTest::addColumn<QString>("button");
    QTest::newRow("Program, duplicate") << "Button4";
    QTest::newRow("Delete withdrawal") << "Button3";
    QTest::newRow("Save to card") << "Button12";
}

// A disk that takes no more bytes.
class FullDisk : public dbf::FileWriter {
public:
    // Throws on every write, with the message the "full disk" row expects to find at the end of
    // the box text. The register never gets to change the file.
    void write(QFile &, qint64, QByteArrayView) override
    {
        throw PlatformError(QStringLiteral("Cannot write to karty.dbf: No space left on device"));
    }
};

// Builds the register record a user card should leave. The holder number equals the card number
// and the surname follows the fixture's "Surname N" naming, which the boxes also show as "Surname
// 7 (7)". An empty rightsHex gives empty rights, because fromHex of an empty string is empty.
CardRecord expectedUserCard(CardKind kind, int number, int index, const QString &group, const char *rightsHex)
{
    CardRecord card;
    card.kind = kind;
    card.systemCode = 1;
    card.cardNumber = number;
    card.index = index;
    card.holderNumber = number;
    card.surname = QStringLiteral("Surname %1").arg(number);
    card.group = group;
    card.rights = QByteArray::fromHex(rightsHex);
    card.role = QStringLiteral("Administrator");
    return card;
}

// Builds the record of a reader configuration card for the reader row {10, 5, false, true}: number
// 10, name "Reader 10", relay time 5. The caller supplies the mode text and flags.
CardRecord expectedReaderCard(int systemCode, const QString &mode, int flags)
{
    CardRecord card;
    card.kind = CardKind::ReaderCard;
    card.systemCode = systemCode;
    card.readerNumber = 10;
    card.readerName = QStringLiteral("Reader 10");
    card.relayTime = 5;
    card.flags = flags;
    card.mode = mode;
    card.role = QStringLiteral("Administrator");
    return card;
}

// The one record of the register, its time checked against the moments around the write.
CardRecord onlyRecord(IssuingFixture &f, const QDateTime &before)
{
    // Returns a default record, whose invalid time fails the caller's check, when the register
    // holds no record or more than one.
    const QList<CardRecord> records = f.cardRegister->readAll();
    if (records.size() != 1)
        return {};
    CardRecord found = records[0];
    // The time is read after the write, so a record stamped in the future is rejected too.
    const QDateTime after = QDateTime::currentDateTime();
    // The one-second slack covers times stored to whole seconds. For example, with before at
    // 10:00:00.700 and the record stored as 10:00:00.000, the record is earlier than before but
    // not earlier than 09:59:59.700, so it passes.
    if (found.when < before.addSecs(-1) || found.when > after)
        found.when = {};
    return found;
}

void postRowClick(QAbstractItemView *grid, int row)
{
    // Item views take mouse input on their viewport, so the point is the centre of the row's first
    // cell in viewport coordinates.
    postClick(grid->viewport(), grid->visualRect(grid->model()->index(row, 0)).center());
}

DoorReader::CardImage imageOf(const WrittenCard &card)
{
    // Starts from a zero-filled image and places the code frame at offset 4 and the payload at
    // offset 12, leaving the first four bytes zero.
    DoorReader::CardImage image{};
    std::copy(card.codeFrame.begin(), card.codeFrame.end(), image.begin() + 4);
    std::copy(card.payload.begin(), card.payload.end(), image.begin() + 12);
    return image;
}
} // namespace

// Each private slot is one test case. A slot named with "_data" feeds rows to the slot of the same
// name without the suffix.
class TestIssuingHandlers : public QObject {
    Q_OBJECT
private slots:
    // ---- "Program"

    void programWritesTheUsersCardAndMovesOn()
    {
        // Duplicate is off here, so the card carries index 0, the stored index stays 0, and the
        // handler moves the table on to user 8.
        MessageRecorder messages;
        PauseRecorder pauses;
        // User rows are given as card number, group name and stored index.
        IssuingFixture f({{7, QStringLiteral("Staff"), 0}, {8, QStringLiteral("Guests"), 0}}, kGroups);
        click(f.usersPage->Button4);
        QVERIFY(messages.boxes.isEmpty());
        const auto card = f.writtenCard();
        QVERIFY(card);
        QVERIFY(card->carriesCode(1, 7, 0));
        QCOMPARE(card->payloadHex(), QByteArray("A0 40 01 44 00 00 00 A5 00 00 00 A5 00 00 01 A4"));
        QCOMPARE(card->password, CardPassword());
        // A write with verification off makes six pauses, one per traced frame in the other tests.
        QCOMPARE(pauses.pauses.size(), 6);
        QCOMPARE(f.currentUserNumber(), 8);
        QCOMPARE(f.storedUsers()[0].index, 0);
    }

    void programRefusals_data()
    {
        // Each row gives the users, the Connected value and the box the handler should show. The
        // press must then leave everything else untouched.
        QTest::addColumn<QList<UserRecord>>("users");
        QTest::addColumn<int>("connected");
        QTest::addColumn<QString>("caption"); // empty: no box
        QTest::addColumn<QString>("text");
        // Shared by two rows: the refusal for a raised index of 16 and for a stored index of 16
        // show the same text.
        const QString overflow = QStringLiteral("Programed card whit index 16! ");
        QTest::newRow("link closed") << QList<UserRecord>{{7, "Staff", 3}} << 0 << "No connection"
                                     << "Check connection ";
        QTest::newRow("empty users table") << QList<UserRecord>{} << 1 << QString() << QString();
        QTest::newRow("card number 0") << QList<UserRecord>{{0, "Staff", 0}} << 1 << QString() << QString();
        // With duplicate on, a stored index of 15 would raise the index to 16, past the 4-bit
        // range. Row 203 shows that 15 is the last index that fits.
        QTest::newRow("duplicate of 15 would be 16")
            << QList<UserRecord>{{7, "Staff", 15}} << 1 << "Overflow range" << overflow;
        QTest::newRow("stored index 16")
            << QList<UserRecord>{{7, "Staff", 16}} << 1 << "Overflow range" << overflow;
        // 65536 is one past the largest 16-bit card number, so the range check refuses it before
        // any frame is sent.
        QTest::newRow("card number beyond 16 bits") << QList<UserRecord>{{65536, "Staff", 0}} << 1 << "Error"
                                                    << "Number in database out of range 1...65535 ";
    }
    void programRefusals()
    {
        QFETCH(QList<UserRecord>, users);
        QFETCH(int, connected);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        MessageRecorder messages;
        PauseRecorder pauses;
        // The empty-table row stays empty. Other rows get a second user, so a wrong move-on would
        // show up as a change in currentUserNumber.
        if (!users.isEmpty())
            users.append({8, "Guests", 0}); // a next user the table could move to
        IssuingFixture f(users, kGroups);
        f.state.Connected = connected;
        // Duplicate is turned on so that the index rows reach the overflow check.
        f.usersPage->CBox2->setChecked(true);
        const qint64 current = f.currentUserNumber();
        const auto before = f.storedUsers();

        click(f.usersPage->Button4);

        QCOMPARE(messages.boxes.size(), caption.isEmpty() ? 0 : 1);
        if (!caption.isEmpty()) {
            QCOMPARE(messages.boxes[0].caption, caption);
            QCOMPARE(messages.boxes[0].text, text);
        }
        // A refusal sends no frame, makes no pause, records nothing, keeps the current user and
        // leaves every stored index as it was.
        QVERIFY(f.trace.isEmpty());
        QVERIFY(pauses.pauses.isEmpty());
        QVERIFY(f.cardRegister->readAll().isEmpty());
        QCOMPARE(f.currentUserNumber(), current);
        const auto after = f.storedUsers();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(after[i].index, before[i].index);
    }

    void duplicateRaisesIndexOnceTheCardIsWritten_data()
    {
        // The rows give the stored index before the press, and whether the table holds one user
        // only, in which case there is no next record to move to.
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("lastUser");
        QTest::newRow("3 to 4") << 3 << false;
        QTest::newRow("14 to 15, the last that fits") << 14 << false;
        QTest::newRow("last user stays current") << 0 << true;
    }
    void duplicateRaisesIndexOnceTheCardIsWritten()
    {
        QFETCH(int, stored);
        QFETCH(bool, lastUser);
        MessageRecorder messages;
        PauseRecorder pauses;
        // The fourth field is a note, checked after the write to show that raising the index keeps
        // the rest of the row.
        QList<UserRecord> users{{7, "Staff", stored, QStringLiteral("lost on the bus")}};
        if (!lastUser)
            if (!users.isEmpty())
                users.append({8, "Guests", 0}); // a next user the table could move to
        IssuingFixture f(users, kGroups);
        f.usersPage->CBox2->setChecked(true);
        // The index is stored only after the write: during the write the file still holds the old one.
        QList<int> storedDuringWrite;
        // Runs at each of the six pauses of the write and records the index the users file holds
        // at that moment.
        setPauseFunction([&](int) { storedDuringWrite.append(f.storedUsers()[0].index); });

        click(f.usersPage->Button4);
        setPauseFunction({});

        QVERIFY(messages.boxes.isEmpty());
        // The card carries the raised index: 3 becomes 4, and 14 becomes 15.
        QVERIFY(f.writtenCard()->carriesCode(1, 7, stored + 1));
        QCOMPARE(storedDuringWrite, QList<int>(6, stored));
        const auto after = f.storedUsers();
        QCOMPARE(after[0].index, stored + 1);
        QCOMPARE(after[0].info, QStringLiteral("lost on the bus")); // the note is kept
        // With one user the table cannot move on, so user 7 stays current.
        QCOMPARE(f.currentUserNumber(), lastUser ? 7 : 8);
        QVERIFY(f.usersPage->CBox2->isChecked()); // not cleared
    }

    void userCardRightsComeFromTheUsersOwnGroup_data()
    {
        // Each row names the user's group and the payload expected for it. The groups below
        // include duplicate names, an empty name and an all-readers group.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("own group, although the groups table stands elsewhere")
            << "Staff" << QByteArray("A0 40 01 44 00 00 00 A5 00 00 00 A5 00 00 01 A4");
        // Two groups share the name "Twin" with different readers. The row's payload is the one
        // for the first of the two.
        QTest::newRow("first of two groups with one name")
            << "Twin" << QByteArray("80 00 00 25 00 00 00 A5 00 00 00 A5 00 00 00 A5");
        QTest::newRow("lack of assignment") << "Lack of assignment!" << kNoRights;
        QTest::newRow("a group nobody bears") << "Renamed" << kNoRights;
        // The lookup is case-sensitive: "staff" matches no group and gets no rights.
        QTest::newRow("letter case counts") << "staff" << kNoRights;
        QTest::newRow("all rights") << "All" << QByteArray("FF FF FF 5A FF FF FF 5A FF FF FF 5A FF FF FF 5A");
        // A group with an empty name and all readers exists, yet a user with an empty group still
        // gets no rights.
        QTest::newRow("no group, although a group's name was cleared") << "" << kNoRights;
    }
    void userCardRightsComeFromTheUsersOwnGroup()
    {
        QFETCH(QString, group);
        QFETCH(QByteArray, payload);
        MessageRecorder messages;
        PauseRecorder pauses;
        QList<int> all;
        // Builds the list of reader numbers 1 through 96 for the all-readers groups.
        for (int reader = 1; reader <= 96; ++reader)
            all.append(reader);
        IssuingFixture f({{7, group, 0}}, {{QStringLiteral("Full"), all},
                                           {QStringLiteral("Staff"), {1, 3, 10, 24, 96}},
                                           {QStringLiteral("Twin"), {1}},
                                           {QStringLiteral("Twin"), {2}},
                                           {QStringLiteral("All"), all},
                                           {QString(), all}});
        // The groups table is left on "Full", which grants everything. A lookup that used the
        // current record instead of the user's group would write all rights and fail every row but
        // "all rights".
        f.groups->first(); // "Full", whatever the selector chose
        click(f.usersPage->Button4);
        QVERIFY(messages.boxes.isEmpty());
        QCOMPARE(f.writtenCard()->payloadHex(), payload);
        QCOMPARE(f.groups->recNo(), 1); // the lookup does not move the groups table
    }

    // A row click and a button click made during a write are handled after it, in their order: the
    // button serves the clicked record, and a raised index goes to the record whose card was written.
    void clicksDuringAWriteServeTheClickedRecord_data() { addCardButtonRows(); }
    // Uses three users and three readers so that the second write, made for the third record, can
    // be told apart from the first.
    void clicksDuringAWriteServeTheClickedRecord()
    {
        QFETCH(QString, button);
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({{7, "Staff", 0}, {8, "Staff", 0}, {9, "Staff", 0}}, kGroups,
                         {{1, 2, false, false}, {2, 5, false, false}, {3, 9, true, false}});
        const bool readers = button == QLatin1String("Button12");
        // The cast gives both branches of the conditional one type. The same applies to the grid
        // on the next line.
        QWidget *page = readers ? static_cast<QWidget *>(f.readersPage.get()) : f.usersPage.get();
        QAbstractItemView *grid =
            readers ? static_cast<QAbstractItemView *>(f.readersPage->DBGrid3) : f.usersPage->DBGrid1;
        auto *pressed = page->findChild<QPushButton *>(button);
        f.usersPage->CBox2->setChecked(true);
        page->show();
        // Waits until the page is shown, so that visualRect gives real geometry and the posted
        // mouse events reach mapped widgets.
        QVERIFY(QTest::qWaitForWindowExposed(page));

        // What the button writes for the third record when it is chosen at rest.
        (readers ? f.readers : f.users)->setRecNo(3);
        click(pressed);
        const WrittenCard atRest = *f.writtenCard();
        f.users->first();
        f.readers->first();

        bool posted = false;
        setPauseFunction([&](int) {
            // std::exchange sets posted to true and returns the old value, so the row click and
            // the button click are posted at the first pause only, not at each of the six.
            if (!std::exchange(posted, true)) {
                // Row 2 is the third row, counted from 0.
                postRowClick(grid, 2);
                postClick(pressed, pressed->rect().center());
            }
        });
        click(pressed); // the first record's card
        // Delivers the posted press and release pairs in order: first the row click selects the
        // third record, then the button press writes its card.
        QCoreApplication::processEvents();
        setPauseFunction({});

        QVERIFY(messages.boxes.isEmpty());
        const WrittenCard second = *f.writtenCard();
        // The second write must match the reference card of the third record, which shows that the
        // posted button press served the clicked row.
        QCOMPARE(second.payloadHex(), atRest.payloadHex());
        // Reader cards stop here, because the index checks apply to users.
        if (readers)
            return;
        const bool duplicate = button == QLatin1String("Button4");
        // With duplicate on, user 9 was raised to 1 by the reference write and to 2 by this one.
        // User 7 was raised to 1 by the first write, and user 8 was never written, which gives {1,
        // 0, 2}.
        QVERIFY(second.carriesCode(1, 9, duplicate ? 2 : 0));
        const QList<UserRecord> stored = f.storedUsers();
        const QList<int> indexes{stored[0].index, stored[1].index, stored[2].index};
        QCOMPARE(indexes, duplicate ? QList<int>({1, 0, 2}) : QList<int>({0, 0, 0}));
    }

    // A link lost during the write (the port's close event stores 0 into Connected) is told with whose
    // card to write again, and the register keeps the attempt as failed: the user stays current with
    // the old index.
    void lostLinkIsToldAndStoresNothing_data() { addCardButtonRows(); }
    void lostLinkIsToldAndStoresNothing()
    {
        QFETCH(QString, button);
        MessageRecorder messages;
        IssuingFixture f({{7, "Staff", 3}, {8, "Staff", 0}}, kGroups, {{1, 2, false, false}});
        f.usersPage->CBox2->setChecked(true);
        int pause = 0;
        // Closes the link at the fourth of the six pauses, in the middle of the write.
        setPauseFunction([&](int) {
            if (++pause == 4)
                f.link->rsClose();
        });
        auto *pressed = button == QLatin1String("Button12") ? f.readersPage->Button12
                                                            : f.usersPage->findChild<QPushButton *>(button);
        click(pressed);
        setPauseFunction({});

        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].caption, QStringLiteral("No connection"));
        const bool readerCard = button == QLatin1String("Button12");
        QCOMPARE(messages.boxes[0].text,
                 QStringLiteral("The connection to the programmer was lost during the write: the card was not "
                                "written completely. Connect again. ") +
                     (readerCard ? QStringLiteral("Write the configuration card of reader 1 again.")
                                 : QStringLiteral("Write the card of Surname 7 (7) again.")));
        QCOMPARE(f.trace.size(), 6); // traced all the same; the frames after the loss were not sent
        // After the loss the handler neither moves on nor raises the stored index.
        QCOMPARE(f.currentUserNumber(), 7);
        QCOMPARE(f.storedUsers()[0].index, 3);
        // The users table is back in Browse, not left in an edit state.
        QCOMPARE(f.users->state(), Table::State::Browse);
        QVERIFY(!f.form3.isVisible());
        const QList<CardRecord> records = f.cardRegister->readAll();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].outcome, CardOutcome::Failed);
        // The failed attempt is recorded with the index the card was to carry. Program with
        // duplicate on stores 3 + 1 = 4, the withdrawal keeps 3, and a reader card records 0.
        QCOMPARE(records[0].index, readerCard ? 0 : button == QLatin1String("Button4") ? 4 : 3);
    }

    // ---- The card register

    void everyCardWrittenIsRecorded_data()
    {
        // Each row gives the button, the user's group, the duplicate setting, the reader mode's
        // radio button, the role set on the fixture, and the register record expected from the
        // press.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<QString>("mode"); // reader cards: name of the radio button
        QTest::addColumn<QString>("role");
        QTest::addColumn<CardRecord>("expected");
        QTest::newRow("user card") << "Button4"
                                   << "Staff" << false << QString() << "Administrator"
                                   << expectedUserCard(CardKind::UserCard, 7, 3, "Staff",
                                                       "A04001000000000000000001");
        // With duplicate on, stored index 3 gives index 4. The role set on the fixture is the one
        // recorded.
        CardRecord byUser = expectedUserCard(CardKind::Duplicate, 7, 4, "Staff", "A04001000000000000000001");
        byUser.role = QStringLiteral("User");
        QTest::newRow("duplicate, user role") << "Button4"
                                              << "Staff" << true << QString() << "User" << byUser;
        QTest::newRow("user without a group")
            << "Button4"
            << "Lack of assignment!" << false << QString() << "Administrator"
            << expectedUserCard(CardKind::UserCard, 7, 3, "Lack of assignment!", "000000000000000000000000");
        // A withdrawal record carries no group and empty rights.
        CardRecord withdrawal = expectedUserCard(CardKind::Withdrawal, 7, 3, QString(), "");
        withdrawal.rights = QByteArray();
        QTest::newRow("withdrawal card") << "Button3"
                                         << "Staff" << true << QString() << "Administrator" << withdrawal;
        QTest::newRow("reader card, existing reader")
            << "Button12"
            << "Staff" << false << "RadioButton1"
            << "Administrator" << expectedReaderCard(1, "Existing reader", 0x06);
        QTest::newRow("reader card, new reader")
            << "Button12"
            << "Staff" << false << "RadioButton3"
            << "Administrator" << expectedReaderCard(1, "New reader", 0x06);
        QTest::newRow("reader card, change system code")
            << "Button12"
            << "Staff" << false << "RadioButton2"
            << "Administrator" << expectedReaderCard(5, "Change system code", 0x06);
    }
    void everyCardWrittenIsRecorded()
    {
        QFETCH(QString, button);
        QFETCH(QString, group);
        QFETCH(bool, duplicate);
        QFETCH(QString, mode);
        QFETCH(QString, role);
        QFETCH(CardRecord, expected);
        MessageRecorder messages;
        PauseRecorder pauses;
        // The reader row {10, 5, false, true} matches what expectedReaderCard fills in.
        IssuingFixture f({{7, group, 3}, {8, "Staff", 0}}, kGroups, {{10, 5, false, true}});
        f.role = role;
        f.usersPage->CBox2->setChecked(duplicate);
        f.readersPage->CheckBox1->setChecked(true);
        if (!mode.isEmpty())
            click(f.readersPage->findChild<QRadioButton *>(mode));
        // Set for every row. Only the "change system code" row uses it, and the others show that
        // its text does not leak into their records.
        f.readersPage->Edit2->setText(QStringLiteral("5"));
        const QDateTime before = QDateTime::currentDateTime();

        click(button == QLatin1String("Button12") ? f.readersPage->Button12
                                                  : f.usersPage->findChild<QPushButton *>(button));

        QVERIFY(messages.boxes.isEmpty());
        // Six pauses means no read-back followed the write.
        QCOMPARE(pauses.pauses.size(), 6); // verification off: the write alone
        CardRecord found = onlyRecord(f, before);
        QVERIFY2(found.when.isValid(), "no record, or not written at the time of the card");
        // The time was already checked by onlyRecord. It is copied over so that the field
        // comparison ignores it.
        expected.when = found.when;
        // The test passes only when differences reports nothing between the found and the expected
        // record.
        QCOMPARE(differences(found, expected), QString());
    }

    // A register that cannot take the card's record is found before the first frame: nothing is sent,
    // the box says why, and nothing of the card is stored. Once it can, the same press writes.
    void registerThatCannotRecordStopsTheWrite_data()
    {
        // Produces four register states for each of the three buttons, twelve rows in all. The
        // folder row matches only the message's ending, because the wording of the system error
        // varies.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("cause");
        for (const char *button : {"Button4", "Button3", "Button12"}) {
            QTest::addRow("%s, full disk", button)
                << button << "full disk" << "Cannot write to karty.dbf: No space left on device.";
            QTest::addRow("%s, damaged header", button)
                << button << "damaged header"
                << "karty.dbf is damaged: the file is 20 bytes long, shorter than a table header.";
            QTest::addRow("%s, another table", button)
                << button << "another table"
                << "karty.dbf is damaged: it has 1 fields where the card register keeps 20.";
            QTest::addRow("%s, unreadable", button)
                << button << "folder" << "directory."; // "Is a directory" or "file to open is a directory"
        }
    }
    void registerThatCannotRecordStopsTheWrite()
    {
        QFETCH(QString, button);
        QFETCH(QString, state);
        QFETCH(QString, cause);
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({{7, "Staff", 3}, {8, "Staff", 0}}, kGroups, {{1, 2, false, false}});
        f.usersPage->CBox2->setChecked(true);
        // Declared outside the branch so that it outlives the press. It is installed only for the
        // "full disk" state.
        FullDisk fullDisk;
        const QString path = f.cardRegister->filePath();
        if (state == QLatin1String("full disk"))
            f.cardRegister->setFileWriter(&fullDisk);
        if (state == QLatin1String("damaged header"))
            writeFileBytes(path, QByteArray(20, 'x'));
        if (state == QLatin1String("another table"))
            dbf::createTable(path, {{QStringLiteral("NUMBER"), dbf::FieldType::Numeric, 5, 0, 0}});
        if (state == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path)); // opens for no one, whatever the user's rights
        // Holds the file's bytes to show that the refusal leaves them untouched. It stays empty
        // when the path is a directory or no file exists yet.
        const QByteArray before = QFileInfo(path).isFile() ? fileBytes(path) : QByteArray();
        auto *pressed = button == QLatin1String("Button12") ? f.readersPage->Button12
                                                            : f.usersPage->findChild<QPushButton *>(button);

        click(pressed);

        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].icon, QMessageBox::Critical);
        const QString text = messages.boxes[0].text;
        const QString start = QStringLiteral("The card was not written: the card register cannot record it. ");
        QVERIFY2(text.startsWith(start) && text.contains(QLatin1String("karty.dbf")) && text.endsWith(cause),
                 qPrintable(text));
        QVERIFY(f.trace.isEmpty());
        QVERIFY(pauses.pauses.isEmpty());
        QCOMPARE(f.storedUsers()[0].index, 3);
        QCOMPARE(f.currentUserNumber(), 7);
        QCOMPARE(f.users->state(), Table::State::Browse);
        if (before.isEmpty())
            QVERIFY(state == QLatin1String("folder") || f.cardRegister->readAll().isEmpty());
        else
            QCOMPARE(fileBytes(path), before); // left as it was

        // Once the throwing writer is removed, the same press writes: no new box appears, six
        // frames are traced, and one record is stored.
        if (state == QLatin1String("full disk")) {
            f.cardRegister->setFileWriter(nullptr);
            click(pressed);
            QCOMPARE(messages.boxes.size(), 1);
            QCOMPARE(f.trace.size(), 6);
            QCOMPARE(f.cardRegister->readAll().size(), 1);
        }
    }

    // A card that the read after the write found wrong, of every kind: the box names whose card to
    // write again, the register keeps the attempt as failed, a duplicate's INDEX is not raised and the
    // same record stays current.
    void failedVerificationKeepsTheSameRecord_data() { addCardButtonRows(); }
    void failedVerificationKeepsTheSameRecord()
    {
        QFETCH(QString, button);
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({{7, "Staff", 3}, {8, "Staff", 0}}, kGroups,
                         {{1, 2, false, false}, {2, 2, false, false}});
        // Turns on the read-back after the write. Nothing answers it, so verification fails with
        // NoAnswer.
        f.state.VerifyCards = true;
        f.usersPage->CBox2->setChecked(true);
        const bool readerCard = button == QLatin1String("Button12");
        auto *pressed = readerCard ? f.readersPage->Button12 : f.usersPage->findChild<QPushButton *>(button);

        click(pressed); // nothing answers on the closed port: no card

        // A verified write makes ten pauses and eight traced frames, against six of each for the
        // write alone.
        QCOMPARE(pauses.pauses, (QList<int>{150, 150, 200, 200, 200, 200, 250, 100, 100, 100}));
        QCOMPARE(f.trace.size(), 8);
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].caption, QStringLiteral("Verification"));
        QCOMPARE(messages.boxes[0].text,
                 QStringLiteral("No card answered after the write: the card was not verified. Hold the card "
                                "still on the programmer. ") +
                     (readerCard ? QStringLiteral("Write the configuration card of reader 1 again.")
                                 : QStringLiteral("Write the card of Surname 7 (7) again.")));
        QCOMPARE(f.storedUsers()[0].index, 3);
        QCOMPARE(f.currentUserNumber(), 7);
        // The first reader stays current after the failure.
        QCOMPARE(f.readers->recNo(), 1);
        const QList<CardRecord> records = f.cardRegister->readAll();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].verification, Verification::NoAnswer);
        QCOMPARE(records[0].outcome, CardOutcome::Failed);
        QVERIFY(!f.form3.isVisible());

        // Verification off and the link holding: "Program" moves on as always.
        f.state.VerifyCards = false;
        click(pressed);
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(f.cardRegister->readAll().last().outcome, CardOutcome::Written);
        if (button == QLatin1String("Button4")) {
            QCOMPARE(f.currentUserNumber(), 8);
            // The failed attempt recorded index 4 for a card that may exist, so the next duplicate
            // takes max(3, 4) + 1 = 5.
            QCOMPARE(f.storedUsers()[0].index, 5); // above the failed attempt's 4, which a card may carry
        }
    }

    // The card is in the register from before its first frame: "being written" during the write,
    // completed with its outcome after it.
    void recordIsBeingWrittenDuringTheWrite_data() { addCardButtonRows(); }
    void recordIsBeingWrittenDuringTheWrite()
    {
        QFETCH(QString, button);
        MessageRecorder messages;
        IssuingFixture f({{7, "Staff", 3}}, kGroups, {{1, 2, false, false}});
        QList<int> recordsDuringWrite;
        QList<CardOutcome> outcomesDuringWrite;
        // Reads the register at each pause. An empty register pushes Written, so a record that
        // appears late fails the outcome comparison as well as the count.
        setPauseFunction([&](int) {
            const QList<CardRecord> records = f.cardRegister->readAll();
            recordsDuringWrite.append(int(records.size()));
            outcomesDuringWrite.append(records.isEmpty() ? CardOutcome::Written : records[0].outcome);
        });
        click(button == QLatin1String("Button12") ? f.readersPage->Button12
                                                  : f.usersPage->findChild<QPushButton *>(button));
        setPauseFunction({});

        QVERIFY(messages.boxes.isEmpty());
        QCOMPARE(recordsDuringWrite, QList<int>(6, 1));
        QCOMPARE(outcomesDuringWrite, QList<CardOutcome>(6, CardOutcome::BeingWritten));
        const QList<CardRecord> records = f.cardRegister->readAll();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].outcome, CardOutcome::Written);
        // A zero millisecond part shows that the time is stored to whole seconds, which is why
        // onlyRecord allows one second of slack.
        QCOMPARE(records[0].when.time().msec(), 0);
    }

    // A duplicate takes one more than the larger of INDEX and the highest index the register holds
    // for the code, whatever became of that card; at the 4-bit limit it is refused as always.
    void duplicateIndexNeverGoesBack_data()
    {
        // Worked rows: stored 1 with recorded {0, 1, 2, 3} gives max(1, 3) + 1 = 4; stored 6 with
        // {0, 2} gives 7; stored 2 with {15} would give 16 and is refused; stored 2 with {14}
        // gives 15.
        QTest::addColumn<int>("stored");
        QTest::addColumn<QList<int>>("recorded"); // indexes recorded for system code 1, card 7
        QTest::addColumn<int>("written");         // -1: refused at the limit
        QTest::newRow("no register") << 3 << QList<int>{} << 4;
        QTest::newRow("INDEX restored below the register") << 1 << QList<int>{0, 1, 2, 3} << 4;
        QTest::newRow("INDEX above the register") << 6 << QList<int>{0, 2} << 7;
        QTest::newRow("register at 15, INDEX edited to 2") << 2 << QList<int>{15} << -1;
        QTest::newRow("register at 14") << 2 << QList<int>{14} << 15;
    }
    void duplicateIndexNeverGoesBack()
    {
        QFETCH(int, stored);
        QFETCH(QList<int>, recorded);
        QFETCH(int, written);
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({{7, "Staff", stored}, {8, "Staff", 0}}, kGroups);
        // Adds one register record per listed index for system code 1 and card 7, stamped now.
        for (int index : recorded) {
            CardRecord card = expectedUserCard(CardKind::Duplicate, 7, index, "Staff", "");
            card.when = QDateTime::currentDateTime();
            f.cardRegister->append(card);
        }
        // Another system's and another number's cards do not count.
        CardRecord other = expectedUserCard(CardKind::Duplicate, 7, 15, "Staff", "");
        other.systemCode = 2;
        f.cardRegister->append(other);
        f.cardRegister->append(expectedUserCard(CardKind::Duplicate, 8, 15, "Staff", ""));
        f.usersPage->CBox2->setChecked(true);

        click(f.usersPage->Button4);

        if (written < 0) {
            QCOMPARE(messages.boxes.size(), 1);
            QCOMPARE(messages.boxes[0].caption, QStringLiteral("Overflow range"));
            QVERIFY(f.trace.isEmpty());
            QCOMPARE(f.storedUsers()[0].index, stored);
            return;
        }
        QVERIFY(messages.boxes.isEmpty());
        QVERIFY(f.writtenCard()->carriesCode(1, 7, written));
        QCOMPARE(f.storedUsers()[0].index, written);
        QCOMPARE(f.cardRegister->readAll().last().index, written);
    }

    // ---- "Delete withdrawal "

    void withdrawalKeepsTheCardCodeAndClearsRights()
    {
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({{7, "Staff", 2}, {8, "Guests", 0}}, kGroups);
        // A withdrawal writes the stored index and does not raise it, even with duplicate on. Nor
        // does it move on to the next user.
        f.usersPage->CBox2->setChecked(true); // no effect here
        click(f.usersPage->Button3);
        QVERIFY(messages.boxes.isEmpty());
        const WrittenCard withdrawal = *f.writtenCard();
        QVERIFY(withdrawal.carriesCode(1, 7, 2));
        QCOMPARE(withdrawal.payloadHex(), kNoRights);
        QCOMPARE(f.currentUserNumber(), 7);
        QCOMPARE(f.storedUsers()[0].index, 2);

        // The same card code as "Program" without a duplicate.
        f.usersPage->CBox2->setChecked(false);
        // With duplicate off, Program writes the same stored index 2, so its code frame must equal
        // the withdrawal's.
        click(f.usersPage->Button4);
        QCOMPARE(f.writtenCard()->codeFrame, withdrawal.codeFrame);
    }

    void withdrawalRefusals_data()
    {
        // Only a stored index of 16 hits the limit here, because a withdrawal writes the stored
        // index without raising it. An empty table is refused without a box.
        QTest::addColumn<QList<UserRecord>>("users");
        QTest::addColumn<int>("connected");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("link closed") << QList<UserRecord>{{7, "Staff", 0}} << 0 << "No connection"
                                     << "Check connection.";
        QTest::newRow("empty users table") << QList<UserRecord>{} << 1 << QString() << QString();
        QTest::newRow("stored index 16") << QList<UserRecord>{{7, "Staff", 16}} << 1 << "Overflow range"
                                         << "Programed card whit index 16! ";
    }
    void withdrawalRefusals()
    {
        QFETCH(QList<UserRecord>, users);
        QFETCH(int, connected);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f(users, kGroups);
        f.state.Connected = connected;
        click(f.usersPage->Button3);
        QCOMPARE(messages.boxes.size(), caption.isEmpty() ? 0 : 1);
        if (!caption.isEmpty()) {
            QCOMPARE(messages.boxes[0].caption, caption);
            QCOMPARE(messages.boxes[0].text, text);
        }
        QVERIFY(f.trace.isEmpty());
    }

    // ---- "Save to card"

    void configurationCards_data()
    {
        // Each row gives the system code set in the state, the reader row, the mode's radio
        // button, the old code text, the clear setting of CheckBox1, and the system code the card
        // must carry.
        QTest::addColumn<int>("systemCode");
        QTest::addColumn<ReaderRecord>("reader");
        QTest::addColumn<QString>("mode"); // name of the radio button
        QTest::addColumn<QString>("oldCode");
        QTest::addColumn<bool>("clearLost");
        QTest::addColumn<int>("cardSystemCode");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("existing reader")
            << 1 << ReaderRecord{10, 5, false, true} << "RadioButton1"
            << "" << false << 1 << QByteArray("00 01 00 A4 03 02 40 E4 05 02 00 A2 00 00 00 00");
        QTest::newRow("new reader, everything set")
            << 1000000 << ReaderRecord{96, 200, true, true} << "RadioButton3"
            << "" << true << 1 << QByteArray("42 40 F0 57 06 03 01 A1 C8 07 00 6A 00 00 00 00");
        QTest::newRow("change system code")
            << 7 << ReaderRecord{1, 2, false, false} << "RadioButton2"
            << "5" << false << 5 << QByteArray("00 07 00 A2 03 01 80 27 02 00 00 A7 00 00 00 00");
    }
    void configurationCards()
    {
        QFETCH(int, systemCode);
        QFETCH(ReaderRecord, reader);
        QFETCH(QString, mode);
        QFETCH(QString, oldCode);
        QFETCH(bool, clearLost);
        QFETCH(int, cardSystemCode);
        QFETCH(QByteArray, payload);
        MessageRecorder messages;
        PauseRecorder pauses;
        // Configuration cards need no users or groups, only the one reader row.
        IssuingFixture f({}, {}, {reader});
        f.state.SystemCode = systemCode;
        click(f.readersPage->findChild<QRadioButton *>(mode));
        f.readersPage->Edit2->setText(oldCode);
        f.readersPage->CheckBox1->setChecked(clearLost);

        click(f.readersPage->Button12);

        QVERIFY(messages.boxes.isEmpty());
        // Configuration cards carry card number 0 and index 0 in their code.
        QVERIFY(f.writtenCard()->carriesCode(cardSystemCode, 0, 0));
        QCOMPARE(f.writtenCard()->payloadHex(), payload);
        // The readers table is back in Browse after the write.
        QCOMPARE(f.readers->state(), Table::State::Browse);
    }

    void configurationRefusals_data()
    {
        // A null oldCode leaves the default mode. Any other value selects "change system code" and
        // types the value in, so the empty row checks the missing-code refusal.
        QTest::addColumn<QList<ReaderRecord>>("readers");
        QTest::addColumn<int>("connected");
        QTest::addColumn<QString>("oldCode"); // null: "Existing reader"
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        const QList<ReaderRecord> one{{10, 5, false, false}};
        QTest::newRow("link closed") << one << 0 << QString() << "No connection"
                                     << "Check connection.";
        // With no reader row, the reader number is refused by the 1 to 96 range check.
        QTest::newRow("empty readers table") << QList<ReaderRecord>{} << 1 << QString() << "Error"
                                             << "Reader's number out of range 1...96 ";
        QTest::newRow("reader number 97")
            << QList<ReaderRecord>{{97, 5, false, false}} << 1 << QString() << "Error"
            << "Reader's number out of range 1...96 ";
        QTest::newRow("old code empty") << one << 1 << ""
                                        << "Error"
                                        << "System password was not it passed.";
        // Text that does not convert to an integer gives a box captioned with the application
        // title, unlike the range refusals captioned "Error".
        QTest::newRow("old code not a number")
            << one << 1 << "12a" << applicationTitle() << "'12a' is not a valid integer value.";
        // Old codes must lie from 1 to 1,000,000, so both 0 and 1000001 are refused.
        QTest::newRow("old code 0") << one << 1 << "0"
                                    << "Error"
                                    << "Old code out of range 1...1 000 000 ";
        QTest::newRow("old code beyond 1,000,000") << one << 1 << "1000001"
                                                   << "Error"
                                                   << "Old code out of range 1...1 000 000 ";
    }
    void configurationRefusals()
    {
        QFETCH(QList<ReaderRecord>, readers);
        QFETCH(int, connected);
        QFETCH(QString, oldCode);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({}, {}, readers);
        f.state.Connected = connected;
        if (!oldCode.isNull()) {
            click(f.readersPage->RadioButton2);
            f.readersPage->Edit2->setText(oldCode);
        }
        click(f.readersPage->Button12);
        // Every refusal row shows exactly one box, and none sends a frame or pauses.
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].caption, caption);
        QCOMPARE(messages.boxes[0].text, text);
        QVERIFY(f.trace.isEmpty());
        QVERIFY(pauses.pauses.isEmpty());
    }

    void modeChoiceShowsOldCodeOnlyForChange()
    {
        IssuingFixture f({}, {}, {});
        ReadersPage &page = *f.readersPage;
        page.Edit2->setText(QStringLiteral("42"));
        // The old code field and its label start hidden in the default mode, although Edit2
        // already holds text.
        QVERIFY(page.Edit2->isHidden() && page.Label17->isHidden());
        click(page.RadioButton2);
        QVERIFY(!page.Edit2->isHidden() && !page.Label17->isHidden());
        click(page.RadioButton3);
        QVERIFY(page.Edit2->isHidden() && page.Label17->isHidden());
        click(page.RadioButton2);
        click(page.RadioButton1);
        QVERIFY(page.Edit2->isHidden() && page.Label17->isHidden());
        // Hiding the field keeps its text, and switching modes sends nothing over the link.
        QCOMPARE(page.Edit2->text(), QStringLiteral("42"));
        QVERIFY(f.trace.isEmpty());
    }

    // ---- the cards at the door

    void cardsWorkAtTheDoorReader()
    {
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({{7, "Staff", 0}, {8, "Guests", 0}}, kGroups, {{10, 5, false, false}});
        // The door reader is configured through a new-reader card written with this system code.
        f.state.SystemCode = 123456;
        DoorReader door;

        click(f.readersPage->RadioButton3);
        click(f.readersPage->Button12);
        // The expected string comes from DoorReader reading the configuration card's image.
        QCOMPARE(door.present(imageOf(*f.writtenCard())),
                 std::string("configured S=123456 addr=3/2/40 time=5 flags=00"));

        f.usersPage->CBox2->setChecked(true);
        click(f.usersPage->Button4); // user 7, duplicate index 1
        const WrittenCard duplicate = *f.writtenCard();
        QCOMPARE(door.present(imageOf(duplicate)), std::string("granted"));
        click(f.usersPage->Button4); // user 8 of "Guests"
        // "Guests" lists no readers, so the door refuses user 8's card for lack of a right.
        QCOMPARE(door.present(imageOf(*f.writtenCard())), std::string("denied no-right"));

        // Program moved on to user 8, so the table is put back on user 7 before the withdrawal is
        // written.
        f.users->first();
        click(f.usersPage->Button3);
        QCOMPARE(door.present(imageOf(*f.writtenCard())), std::string("denied no-right"));
        // After the withdrawal card was shown to the door, the earlier duplicate image still reads
        // as granted.
        QCOMPARE(door.present(imageOf(duplicate)), std::string("granted"));
        QVERIFY(messages.boxes.isEmpty());
    }
};

// Creates the application object that the widgets need and runs each private slot, with its data
// rows, as a test.
QTEST_MAIN(TestIssuingHandlers)
#include "TestIssuingHandlers.moc"
