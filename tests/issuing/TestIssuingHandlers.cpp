#include "IssuingFixture.h"

#include "DoorReader.h"
#include "card/CardPassword.h"
#include "common/TestSupport.h"
#include "platform/base/Pause.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbcontrols/DBGrid.h"
#include "register/CardRegisterFixture.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QTest>
#include <utility>

Q_DECLARE_METATYPE(UserRecord)
Q_DECLARE_METATYPE(ReaderRecord)
Q_DECLARE_METATYPE(CardRecord)
Q_DECLARE_METATYPE(VerificationResult)

namespace {
const QByteArray kNoRights = "00 00 00 A5 00 00 00 A5 00 00 00 A5 00 00 00 A5";

const QList<GroupRecord> kGroups{
    {QStringLiteral("Staff"), {1, 3, 10, 24, 96}},
    {QStringLiteral("Guests"), {}},
    {QStringLiteral("Full"), {}},
};

void click(QAbstractButton *button)
{
    button->click();
}

// Queues a left click, as the window system delivers a click made while the thread sleeps.
void postClick(QWidget *widget, const QPoint &position)
{
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QCoreApplication::postEvent(widget, new QMouseEvent(type, position, widget->mapToGlobal(position),
                                                            Qt::LeftButton, buttons, Qt::NoModifier));
    }
}

// The three buttons that write a card: "Program" (with " Duplicate card" set), "Delete withdrawal "
// and "Save to card".
void addCardButtonRows()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Program, duplicate") << "Button4";
    QTest::newRow("Delete withdrawal") << "Button3";
    QTest::newRow("Save to card") << "Button12";
}

// A disk that takes no more bytes.
class FullDisk : public dbf::FileWriter {
public:
    void write(QFile &, qint64, QByteArrayView) override
    {
        throw PlatformError(QStringLiteral("Cannot write to karty.dbf: No space left on device"));
    }
};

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
    const QList<CardRecord> records = f.cardRegister->readAll();
    if (records.size() != 1)
        return {};
    CardRecord found = records[0];
    const QDateTime after = QDateTime::currentDateTime();
    if (found.when < before.addSecs(-1) || found.when > after)
        found.when = {};
    return found;
}

void postRowClick(QAbstractItemView *grid, int row)
{
    postClick(grid->viewport(), grid->visualRect(grid->model()->index(row, 0)).center());
}

DoorReader::CardImage imageOf(const WrittenCard &card)
{
    DoorReader::CardImage image{};
    std::copy(card.codeFrame.begin(), card.codeFrame.end(), image.begin() + 4);
    std::copy(card.payload.begin(), card.payload.end(), image.begin() + 12);
    return image;
}
} // namespace

class TestIssuingHandlers : public QObject {
    Q_OBJECT
private slots:
    // ---- "Program"

    void programWritesTheUsersCardAndMovesOn()
    {
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({{7, QStringLiteral("Staff"), 0}, {8, QStringLiteral("Guests"), 0}}, kGroups);
        click(f.usersPage->Button4);
        QVERIFY(messages.boxes.isEmpty());
        const auto card = f.writtenCard();
        QVERIFY(card);
        QVERIFY(card->carriesCode(1, 7, 0));
        QCOMPARE(card->payloadHex(), QByteArray("A0 40 01 44 00 00 00 A5 00 00 00 A5 00 00 01 A4"));
        QCOMPARE(card->password, CardPassword());
        QCOMPARE(pauses.pauses.size(), 6);
        QCOMPARE(f.currentUserNumber(), 8);
        QCOMPARE(f.storedUsers()[0].index, 0);
    }

    void programRefusals_data()
    {
        QTest::addColumn<QList<UserRecord>>("users");
        QTest::addColumn<int>("connected");
        QTest::addColumn<QString>("caption"); // empty: no box
        QTest::addColumn<QString>("text");
        const QString overflow = QStringLiteral("Programed card whit index 16! ");
        QTest::newRow("link closed") << QList<UserRecord>{{7, "Staff", 3}} << 0 << "No connection"
                                     << "Check connection ";
        QTest::newRow("empty users table") << QList<UserRecord>{} << 1 << QString() << QString();
        QTest::newRow("card number 0") << QList<UserRecord>{{0, "Staff", 0}} << 1 << QString() << QString();
        QTest::newRow("duplicate of 15 would be 16")
            << QList<UserRecord>{{7, "Staff", 15}} << 1 << "Overflow range" << overflow;
        QTest::newRow("stored index 16")
            << QList<UserRecord>{{7, "Staff", 16}} << 1 << "Overflow range" << overflow;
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
        if (!users.isEmpty())
            users.append({8, "Guests", 0}); // a next user the table could move to
        IssuingFixture f(users, kGroups);
        f.state.Connected = connected;
        f.usersPage->CBox2->setChecked(true);
        const qint64 current = f.currentUserNumber();
        const auto before = f.storedUsers();

        click(f.usersPage->Button4);

        QCOMPARE(messages.boxes.size(), caption.isEmpty() ? 0 : 1);
        if (!caption.isEmpty()) {
            QCOMPARE(messages.boxes[0].caption, caption);
            QCOMPARE(messages.boxes[0].text, text);
        }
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
        QList<UserRecord> users{{7, "Staff", stored, QStringLiteral("lost on the bus")}};
        if (!lastUser)
            if (!users.isEmpty())
                users.append({8, "Guests", 0}); // a next user the table could move to
        IssuingFixture f(users, kGroups);
        f.usersPage->CBox2->setChecked(true);
        // The index is stored only after the write: during the write the file still holds the old one.
        QList<int> storedDuringWrite;
        setPauseFunction([&](int) { storedDuringWrite.append(f.storedUsers()[0].index); });

        click(f.usersPage->Button4);
        setPauseFunction({});

        QVERIFY(messages.boxes.isEmpty());
        QVERIFY(f.writtenCard()->carriesCode(1, 7, stored + 1));
        QCOMPARE(storedDuringWrite, QList<int>(6, stored));
        const auto after = f.storedUsers();
        QCOMPARE(after[0].index, stored + 1);
        QCOMPARE(after[0].info, QStringLiteral("lost on the bus")); // the note is kept
        QCOMPARE(f.currentUserNumber(), lastUser ? 7 : 8);
        QVERIFY(f.usersPage->CBox2->isChecked()); // not cleared
    }

    void userCardRightsComeFromTheUsersOwnGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("own group, although the groups table stands elsewhere")
            << "Staff" << QByteArray("A0 40 01 44 00 00 00 A5 00 00 00 A5 00 00 01 A4");
        QTest::newRow("first of two groups with one name")
            << "Twin" << QByteArray("80 00 00 25 00 00 00 A5 00 00 00 A5 00 00 00 A5");
        QTest::newRow("lack of assignment") << "Lack of assignment!" << kNoRights;
        QTest::newRow("a group nobody bears") << "Renamed" << kNoRights;
        QTest::newRow("letter case counts") << "staff" << kNoRights;
        QTest::newRow("all rights") << "All" << QByteArray("FF FF FF 5A FF FF FF 5A FF FF FF 5A FF FF FF 5A");
        QTest::newRow("no group, although a group's name was cleared") << "" << kNoRights;
    }
    void userCardRightsComeFromTheUsersOwnGroup()
    {
        QFETCH(QString, group);
        QFETCH(QByteArray, payload);
        MessageRecorder messages;
        PauseRecorder pauses;
        QList<int> all;
        for (int reader = 1; reader <= 96; ++reader)
            all.append(reader);
        IssuingFixture f({{7, group, 0}}, {{QStringLiteral("Full"), all},
                                           {QStringLiteral("Staff"), {1, 3, 10, 24, 96}},
                                           {QStringLiteral("Twin"), {1}},
                                           {QStringLiteral("Twin"), {2}},
                                           {QStringLiteral("All"), all},
                                           {QString(), all}});
        f.groups->first(); // "Full", whatever the selector chose
        click(f.usersPage->Button4);
        QVERIFY(messages.boxes.isEmpty());
        QCOMPARE(f.writtenCard()->payloadHex(), payload);
        QCOMPARE(f.groups->recNo(), 1); // the lookup does not move the groups table
    }

    // A row click and a button click made during a write are handled after it, in their order: the
    // button serves the clicked record, and a raised index goes to the record whose card was written.
    void clicksDuringAWriteServeTheClickedRecord_data() { addCardButtonRows(); }
    void clicksDuringAWriteServeTheClickedRecord()
    {
        QFETCH(QString, button);
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({{7, "Staff", 0}, {8, "Staff", 0}, {9, "Staff", 0}}, kGroups,
                         {{1, 2, false, false}, {2, 5, false, false}, {3, 9, true, false}});
        const bool readers = button == QLatin1String("Button12");
        QWidget *page = readers ? static_cast<QWidget *>(f.readersPage.get()) : f.usersPage.get();
        QAbstractItemView *grid =
            readers ? static_cast<QAbstractItemView *>(f.readersPage->DBGrid3) : f.usersPage->DBGrid1;
        auto *pressed = page->findChild<QPushButton *>(button);
        f.usersPage->CBox2->setChecked(true);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));

        // What the button writes for the third record when it is chosen at rest.
        (readers ? f.readers : f.users)->setRecNo(3);
        click(pressed);
        const WrittenCard atRest = *f.writtenCard();
        f.users->first();
        f.readers->first();

        bool posted = false;
        setPauseFunction([&](int) {
            if (!std::exchange(posted, true)) {
                postRowClick(grid, 2);
                postClick(pressed, pressed->rect().center());
            }
        });
        click(pressed); // the first record's card
        QCoreApplication::processEvents();
        setPauseFunction({});

        QVERIFY(messages.boxes.isEmpty());
        const WrittenCard second = *f.writtenCard();
        QCOMPARE(second.payloadHex(), atRest.payloadHex());
        if (readers)
            return;
        const bool duplicate = button == QLatin1String("Button4");
        QVERIFY(second.carriesCode(1, 9, duplicate ? 2 : 0));
        const QList<UserRecord> stored = f.storedUsers();
        const QList<int> indexes{stored[0].index, stored[1].index, stored[2].index};
        QCOMPARE(indexes, duplicate ? QList<int>({1, 0, 2}) : QList<int>({0, 0, 0}));
    }

    // A link lost during the write (the port's close event stores 0 into Connected) is told, and
    // nothing of the card is stored: the user stays current with the old index.
    void lostLinkIsToldAndStoresNothing_data() { addCardButtonRows(); }
    void lostLinkIsToldAndStoresNothing()
    {
        QFETCH(QString, button);
        MessageRecorder messages;
        IssuingFixture f({{7, "Staff", 3}, {8, "Staff", 0}}, kGroups, {{1, 2, false, false}});
        f.usersPage->CBox2->setChecked(true);
        int pause = 0;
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
        QVERIFY2(messages.boxes[0].text.contains(QLatin1String("not written completely")),
                 qPrintable(messages.boxes[0].text));
        QCOMPARE(f.trace.size(), 6); // traced all the same; the frames after the loss were not sent
        QCOMPARE(f.currentUserNumber(), 7);
        QCOMPARE(f.storedUsers()[0].index, 3);
        QCOMPARE(f.users->state(), Table::State::Browse);
        QVERIFY(!f.form3.isVisible());
        QVERIFY(f.cardRegister->readAll().isEmpty());
    }

    // ---- The card register

    void everyCardWrittenIsRecorded_data()
    {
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
        CardRecord byUser = expectedUserCard(CardKind::Duplicate, 7, 4, "Staff", "A04001000000000000000001");
        byUser.role = QStringLiteral("User");
        QTest::newRow("duplicate, user role") << "Button4"
                                              << "Staff" << true << QString() << "User" << byUser;
        QTest::newRow("user without a group")
            << "Button4"
            << "Lack of assignment!" << false << QString() << "Administrator"
            << expectedUserCard(CardKind::UserCard, 7, 3, "Lack of assignment!", "000000000000000000000000");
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
        IssuingFixture f({{7, group, 3}, {8, "Staff", 0}}, kGroups, {{10, 5, false, true}});
        f.role = role;
        f.usersPage->CBox2->setChecked(duplicate);
        f.readersPage->CheckBox1->setChecked(true);
        if (!mode.isEmpty())
            click(f.readersPage->findChild<QRadioButton *>(mode));
        f.readersPage->Edit2->setText(QStringLiteral("5"));
        const QDateTime before = QDateTime::currentDateTime();

        click(button == QLatin1String("Button12") ? f.readersPage->Button12
                                                  : f.usersPage->findChild<QPushButton *>(button));

        QVERIFY(messages.boxes.isEmpty());
        QCOMPARE(pauses.pauses.size(), 6); // verification off: the write alone
        CardRecord found = onlyRecord(f, before);
        QVERIFY2(found.when.isValid(), "no record, or not written at the time of the card");
        expected.when = found.when;
        QCOMPARE(differences(found, expected), QString());
    }

    // The register cannot be written: the box comes after the card, which counts as written (the
    // raised index stored, the next user current), and the next card tries the register again.
    void registerFailureIsToldAndTheCardCounts()
    {
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({{7, "Staff", 3}, {8, "Staff", 0}}, kGroups);
        f.usersPage->CBox2->setChecked(true);
        FullDisk fullDisk;
        f.cardRegister->setFileWriter(&fullDisk);

        click(f.usersPage->Button4);

        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(messages.boxes[0].text,
                 QStringLiteral("The card was written, but the card register could not "
                                "record it: Cannot write to karty.dbf: No space left on "
                                "device."));
        QCOMPARE(pauses.pauses.size(), 6);
        QCOMPARE(f.storedUsers()[0].index, 4);
        QCOMPARE(f.currentUserNumber(), 8);
        QCOMPARE(f.users->state(), Table::State::Browse);

        f.cardRegister->setFileWriter(nullptr);
        click(f.usersPage->Button4);
        QCOMPARE(messages.boxes.size(), 1);
        const QList<CardRecord> records = f.cardRegister->readAll();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].cardNumber, 8);
    }

    // No card on the programmer after the write: told, recorded as such, and the duplicate keeps the
    // index it was written with, since the card may have taken part of it.
    void failedVerificationIsToldAndTheIndexStaysRaised()
    {
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({{7, "Staff", 3}, {8, "Staff", 0}}, kGroups);
        f.state.VerifyCards = true;
        f.usersPage->CBox2->setChecked(true);

        click(f.usersPage->Button4);

        QCOMPARE(pauses.pauses, (QList<int>{150, 150, 200, 200, 200, 200, 250, 100, 100, 100}));
        QCOMPARE(f.trace.size(), 8);
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].caption, QStringLiteral("Verification"));
        QCOMPARE(messages.boxes[0].text, QStringLiteral("No card answered after the write: the card was not "
                                                        "verified. Hold the card still on the programmer and "
                                                        "write it again."));
        QCOMPARE(f.storedUsers()[0].index, 4);
        QCOMPARE(f.currentUserNumber(), 8);
        const QList<CardRecord> records = f.cardRegister->readAll();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].index, 4);
        QCOMPARE(records[0].verification, Verification::NoAnswer);
        QVERIFY(!f.form3.isVisible());
    }

    // What the recorder tells and keeps for each result of the read after the write.
    void recorderTellsWhatTheReadFound_data()
    {
        QTest::addColumn<int>("verification"); // -1: not read back
        QTest::addColumn<QString>("codeRead");
        QTest::addColumn<QString>("box"); // empty: none
        QTest::newRow("not read back") << -1 << QString() << QString();
        QTest::newRow("verified") << int(Verification::Verified) << QString() << QString();
        QTest::newRow("no answer") << int(Verification::NoAnswer) << QString()
                                   << "No card answered after the write: the card was not verified. Hold the "
                                      "card still on the programmer and write it again.";
        QTest::newRow("another code")
            << int(Verification::OtherCode) << "1/7/2"
            << "The card answered with another code: the card did not take the data. "
               "Hold the card still on the programmer and write it again.\n\nCode "
               "read (system code/card number/index): 1/7/2";
    }
    void recorderTellsWhatTheReadFound()
    {
        QFETCH(int, verification);
        QFETCH(QString, codeRead);
        QFETCH(QString, box);
        MessageRecorder messages;
        QTemporaryDir dir;
        CardRegister cards(dir.path());
        IssueRecorder recorder(cards, [] { return QStringLiteral("User"); });
        std::optional<VerificationResult> result;
        if (verification >= 0)
            result = VerificationResult{Verification(verification), codeRead};

        recorder.CardWritten(userCard(2, CardKind::Duplicate), result);

        QCOMPARE(messages.boxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            QCOMPARE(messages.boxes[0].caption, QStringLiteral("Verification"));
            QCOMPARE(messages.boxes[0].text, box);
        }
        const QList<CardRecord> records = cards.readAll();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].role, QStringLiteral("User"));
        QCOMPARE(int(records[0].verification),
                 verification < 0 ? int(Verification::NotVerified) : verification);
        QCOMPARE(records[0].codeRead, codeRead);
        QCOMPARE(records[0].when.time().msec(), 0);
    }

    // ---- "Delete withdrawal "

    void withdrawalKeepsTheCardCodeAndClearsRights()
    {
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({{7, "Staff", 2}, {8, "Guests", 0}}, kGroups);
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
        click(f.usersPage->Button4);
        QCOMPARE(f.writtenCard()->codeFrame, withdrawal.codeFrame);
    }

    void withdrawalRefusals_data()
    {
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
        IssuingFixture f({}, {}, {reader});
        f.state.SystemCode = systemCode;
        click(f.readersPage->findChild<QRadioButton *>(mode));
        f.readersPage->Edit2->setText(oldCode);
        f.readersPage->CheckBox1->setChecked(clearLost);

        click(f.readersPage->Button12);

        QVERIFY(messages.boxes.isEmpty());
        QVERIFY(f.writtenCard()->carriesCode(cardSystemCode, 0, 0));
        QCOMPARE(f.writtenCard()->payloadHex(), payload);
        QCOMPARE(f.readers->state(), Table::State::Browse);
    }

    void configurationRefusals_data()
    {
        QTest::addColumn<QList<ReaderRecord>>("readers");
        QTest::addColumn<int>("connected");
        QTest::addColumn<QString>("oldCode"); // null: "Existing reader"
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        const QList<ReaderRecord> one{{10, 5, false, false}};
        QTest::newRow("link closed") << one << 0 << QString() << "No connection"
                                     << "Check connection.";
        QTest::newRow("empty readers table") << QList<ReaderRecord>{} << 1 << QString() << "Error"
                                             << "Reader's number out of range 1...96 ";
        QTest::newRow("reader number 97")
            << QList<ReaderRecord>{{97, 5, false, false}} << 1 << QString() << "Error"
            << "Reader's number out of range 1...96 ";
        QTest::newRow("old code empty") << one << 1 << ""
                                        << "Error"
                                        << "System password was not it passed.";
        QTest::newRow("old code not a number")
            << one << 1 << "12a" << applicationTitle() << "'12a' is not a valid integer value.";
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
        QVERIFY(page.Edit2->isHidden() && page.Label17->isHidden());
        click(page.RadioButton2);
        QVERIFY(!page.Edit2->isHidden() && !page.Label17->isHidden());
        click(page.RadioButton3);
        QVERIFY(page.Edit2->isHidden() && page.Label17->isHidden());
        click(page.RadioButton2);
        click(page.RadioButton1);
        QVERIFY(page.Edit2->isHidden() && page.Label17->isHidden());
        QCOMPARE(page.Edit2->text(), QStringLiteral("42"));
        QVERIFY(f.trace.isEmpty());
    }

    // ---- the cards at the door

    void cardsWorkAtTheDoorReader()
    {
        MessageRecorder messages;
        PauseRecorder pauses;
        IssuingFixture f({{7, "Staff", 0}, {8, "Guests", 0}}, kGroups, {{10, 5, false, false}});
        f.state.SystemCode = 123456;
        DoorReader door;

        click(f.readersPage->RadioButton3);
        click(f.readersPage->Button12);
        QCOMPARE(door.present(imageOf(*f.writtenCard())),
                 std::string("configured S=123456 addr=3/2/40 time=5 flags=00"));

        f.usersPage->CBox2->setChecked(true);
        click(f.usersPage->Button4); // user 7, duplicate index 1
        const WrittenCard duplicate = *f.writtenCard();
        QCOMPARE(door.present(imageOf(duplicate)), std::string("granted"));
        click(f.usersPage->Button4); // user 8 of "Guests"
        QCOMPARE(door.present(imageOf(*f.writtenCard())), std::string("denied no-right"));

        f.users->first();
        click(f.usersPage->Button3);
        QCOMPARE(door.present(imageOf(*f.writtenCard())), std::string("denied no-right"));
        QCOMPARE(door.present(imageOf(duplicate)), std::string("granted"));
        QVERIFY(messages.boxes.isEmpty());
    }
};

QTEST_MAIN(TestIssuingHandlers)
#include "TestIssuingHandlers.moc"
