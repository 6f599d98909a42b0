/*
 * Drives CardReader through its click handler and Timer1 ticks, with the users table in a
 * temporary dBase file, the link tracing its commands, and message boxes and pauses recorded. A
 * read sends one command on the click and a second on the second tick. On the third tick it takes
 * the answer from ReceiveBuffer, then shows a box or the card window TForm4 and moves the users
 * table to the card's holder. Other cases check TForm4's captions, data binding, accessibility and
 * card-register status row, window centring, ending a read by a card write, and a real
 * pseudo-terminal port.
 */
#include "../link/PtyPair.h"
#include "card/CardCode.h"
#include "card/CardPassword.h"
#include "card/CardReader.h"
#include "card/CardWriter.h"
#include "card/TForm3.h"
#include "card/TForm4.h"
#include "common/TestSupport.h"
#include "link/ProgrammerLink.h"
#include "platform/dbase/Table.h"
#include "platform/dbase/TableCreator.h"
#include "platform/dbcontrols/DataSource.h"
#include "platform/serial/SerialComponent.h"
#include "platform/ui/HandlerGuard.h"
#include "records/TableSchemas.h"
#include "state/ProgramState.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>

// Lets QList<CardRecord> serve as a QTest data column.
Q_DECLARE_METATYPE(CardRecord)

namespace {
// The trace text of one read command; cases count these entries to count the commands sent.
const QString kReadCommandTrace = QStringLiteral(" 5A 03 08 51");

// One users row: number goes to the NUMBER field, which a card's card number must match, and index
// to the INDEX field.
struct User {
    int number;
    const char *surname;
    const char *name;
    const char *group;
    int index;
};

// Everything card reading needs, with the serial port closed: frames are only traced.
struct Reading {
    // Owns the table file; declared first so it is destroyed after the table that holds the file
    // open.
    QTemporaryDir dir;
    ProgramState state;
    SerialComponent rs;
    QTimer timer3;
    QTimer Timer1;
    QStringList trace;
    // Built from state, rs and timer3, which must be declared above it since members initialise in
    // declaration order. The second view callback appends each traced frame, and the third clears
    // the trace.
    ProgrammerLink link{state, rs, timer3,
                        LinkView{[](const QString &) {}, [this](const QString &text) { trace.append(text); },
                                 [this] { trace.clear(); }, [] {}}};
    TForm3 form3;
    TForm4 form4;
    // Created in the constructor body because they need the file path and, for the reader, every
    // other member.
    std::unique_ptr<Table> users;
    std::unique_ptr<DataSource> DataSource1;
    std::unique_ptr<CardReader> reader;

    // systemCode is the installation's own; registerLookup, empty by default, supplies
    // card-register records for the status row.
    explicit Reading(const QList<User> &records, int32_t systemCode = 123456,
                     CardReader::RegisterLookup registerLookup = {})
    {
        const QString path = dir.filePath(QStringLiteral("osoby.dbf"));
        dbf::createTable(path, schemas::users().fields);
        users = std::make_unique<Table>(path);
        users->open();
        for (const User &user : records) {
            users->insert();
            users->fieldByName(QStringLiteral("NUMBER")).setAsInteger(user.number);
            users->fieldByName(QStringLiteral("SURNAME")).setAsString(QString::fromUtf8(user.surname));
            users->fieldByName(QStringLiteral("NAME")).setAsString(QString::fromUtf8(user.name));
            users->fieldByName(QStringLiteral("GROUP")).setAsString(QString::fromUtf8(user.group));
            users->fieldByName(QStringLiteral("INDEX")).setAsInteger(user.index);
            users->post();
        }
        // Leaves user 1 current, the position compared against after reads that find no user.
        users->first();
        DataSource1 = std::make_unique<DataSource>(*users);
        // form4's data-bound labels read the current users row through this source.
        form4.setDataSource(DataSource1.get());
        state.SystemCode = systemCode;
        // Connected must be non-zero or Button2Click refuses with a box.
        state.Connected = 1;
        reader = std::make_unique<CardReader>(state, link, form3, form4, Timer1, *users, registerLookup);
    }

    // NUMBER of the row the table cursor stands on, which a successful read moves to the card's
    // holder.
    qint64 currentNumber() { return users->fieldByName(QStringLiteral("NUMBER")).asInteger(); }

    // "Read", the card's answer arriving after the second command, then the third tick.
    void readCard(const QByteArray &answer)
    {
        reader->Button2Click();
        reader->Timer1Timer();
        reader->Timer1Timer();
        // Appended after the second tick, which empties ReceiveBuffer, so the answer is still
        // there for the third tick that reads it.
        state.ReceiveBuffer.append(answer);
        guarded([this] { reader->Timer1Timer(); })(); // as the timer's connection runs it
    }
};

// The five raw bytes a card with these values answers.
QByteArray answerOf(int32_t systemCode, int cardNumber, int index)
{
    const CardCode code = MakeCardCode(systemCode, cardNumber, static_cast<uint8_t>(index));
    return QByteArray(reinterpret_cast<const char *>(code.data()), static_cast<qsizetype>(code.size()));
}

// A register entry of this installation whose holder number equals the card number, as the users'
// NUMBER values do.
CardRecord registered(CardKind kind, int cardNumber, int index)
{
    CardRecord card;
    card.kind = kind;
    card.systemCode = 123456;
    card.cardNumber = cardNumber;
    card.index = index;
    card.holderNumber = cardNumber;
    return card;
}

// Card numbers 1 to 3 match these NUMBER values; 0 and 9 match none.
const QList<User> kUsers{
    {1, "Nowak", "Anna", "Office", 0},
    {2, "Kowalski", "Jan", "Staff", 2},
    {3, "Zielinska", "Ewa", "Staff", 0},
};
} // namespace

class TestCardReading : public QObject {
    Q_OBJECT
private slots:
    // With Connected 0 the click only shows a box: no command, pause, progress window or timer.
    void linkClosedRefusesAndSendsNothing()
    {
        MessageRecorder messages;
        PauseRecorder pauses;
        Reading reading(kUsers);
        reading.state.Connected = 0;
        reading.reader->Button2Click();
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].text, QStringLiteral("Check connection."));
        QCOMPARE(messages.boxes[0].caption, QStringLiteral("No connection"));
        QVERIFY(reading.trace.isEmpty());
        QVERIFY(pauses.pauses.isEmpty());
        QVERIFY(!reading.form3.isVisible());
        QVERIFY(!reading.Timer1.isActive());
    }

    // Bytes waiting at the port when "Read" is pressed reach ReceiveBuffer only after the click
    // handler has returned, never while it shows the progress window.
    void noReceiveEventInsideReadClick()
    {
        PauseRecorder pauses;
        // The port opens on the slave side of a pseudo-terminal; the case reads and writes the
        // master side as the programmer.
        PtyPair programmer;
        Reading reading(kUsers);
        reading.rs.setDevicePaths({programmer.slavePath(), {}, {}, {}});
        // StartProgrammer opens the port and sends the start command 5A 03 07 5E.
        reading.link.StartProgrammer();
        QCOMPARE(programmer.readMaster(4), QByteArray::fromHex("5A03075E"));
        programmer.writeMaster(QByteArray::fromHex("0102"));
        QThread::msleep(20); // waiting at the port when the click starts
        reading.reader->Button2Click();
        reading.Timer1.stop(); // no second tick to empty the buffer meanwhile
        // Right after the click, with no event processed yet, the waiting bytes are not in the
        // buffer.
        QCOMPARE(reading.state.ReceiveBuffer, QByteArray());
        // QTRY_COMPARE runs the event loop until the port's read delivers both bytes.
        QTRY_COMPARE(reading.state.ReceiveBuffer, QByteArray::fromHex("0102"));
        // The click's read command reached the port after the start command.
        QCOMPARE(programmer.readMaster(4), QByteArray::fromHex("5A030851"));
    }

    void readRunsThreeTicksWithTwoCommands()
    {
        MessageRecorder messages;
        PauseRecorder pauses;
        Reading reading(kUsers);
        // Timer1 ticks every 100 ms; the click must clear stale buffer bytes and reset ReadTick
        // before its first tick.
        QCOMPARE(reading.Timer1.interval(), 100);
        reading.state.ReceiveBuffer = QByteArray("stale");
        reading.state.ReadTick = 7;

        reading.reader->Button2Click();
        QCOMPARE(reading.trace, QStringList{kReadCommandTrace});
        // One 250 ms pause per click.
        QCOMPARE(pauses.pauses, QList<int>{250});
        QVERIFY(reading.state.ReceiveBuffer.isEmpty());
        QCOMPARE(reading.state.ReadTick, 0);
        QVERIFY(reading.Timer1.isActive());
        QVERIFY(reading.form3.isVisible());

        // The answer to the first command is discarded at the second tick.
        reading.state.ReceiveBuffer.append(answerOf(123456, 2, 1));
        reading.reader->Timer1Timer();
        // Each tick adds 10 to the gauge; the first tick sends nothing.
        QCOMPARE(reading.form3.bar2->value(), 10);
        QCOMPARE(reading.trace.size(), 1);
        reading.reader->Timer1Timer();
        QCOMPARE(reading.form3.bar2->value(), 20);
        QCOMPARE(reading.trace, (QStringList{kReadCommandTrace, kReadCommandTrace}));
        QVERIFY(reading.state.ReceiveBuffer.isEmpty());

        // Third tick with an empty buffer: the read ends without a box, the gauge returns to 0 and
        // the cursor stays on user 1.
        reading.reader->Timer1Timer();
        QCOMPARE(reading.state.ReadTick, 3);
        QVERIFY(!reading.Timer1.isActive());
        QCOMPARE(reading.form3.bar2->value(), 0);
        QVERIFY(!reading.form3.isVisible());
        QVERIFY(!reading.form4.isVisible());
        QVERIFY(messages.boxes.isEmpty());
        QCOMPARE(reading.currentNumber(), 1);
    }

    // currentNumber is the users row after the read and stays 1 when no user matches. cardIndex is
    // Label1, the card's index, which stays at its initial 0 when no window opens.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message"); // empty: no box
        QTest::addColumn<bool>("cardWindow");
        QTest::addColumn<QString>("cardIndex");
        QTest::addColumn<int>("currentNumber");
        const QString otherSystem = QStringLiteral("Comes from different system cards or lack card.");
        QTest::newRow("user card") << answerOf(123456, 3, 0) << QString() << true << "0" << 3;
        QTest::newRow("older duplicate") << answerOf(123456, 2, 1) << QString() << true << "1" << 2;
        QTest::newRow("bytes after the fifth ignored")
            << answerOf(123456, 2, 2) + QByteArray("\x00\xFF\x5A", 3) << QString() << true << "2" << 2;
        QTest::newRow("four bytes ignored")
            << answerOf(123456, 2, 2).left(4) << QString() << false << "0" << 1;
        QTest::newRow("no answer") << QByteArray() << QString() << false << "0" << 1;
        QTest::newRow("other installation") << answerOf(1, 2, 0) << otherSystem << false << "0" << 1;
        QTest::newRow("differs only in bits 16..19")
            << answerOf(123456 + 65536, 2, 0) << otherSystem << false << "0" << 1;
        QTest::newRow("configuration card")
            << answerOf(123456, 0, 0) << QStringLiteral("Configurational card") << false << "0" << 1;
        QTest::newRow("new reader's configuration card")
            << answerOf(1, 0, 0) << otherSystem << false << "0" << 1;
        // Card 9 belongs to this system but matches no user, so there is neither box nor window.
        QTest::newRow("removed user") << answerOf(123456, 9, 0) << QString() << false << "0" << 1;
    }
    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QFETCH(bool, cardWindow);
        QFETCH(QString, cardIndex);
        QFETCH(int, currentNumber);
        PauseRecorder pauses;
        Reading reading(kUsers);
        // A box is shown while the progress window still stands at 100.
        QList<ShownBox> boxes;
        QList<std::pair<bool, int>> progressAtBox;
        // The interceptor records each box with the progress window's state at that moment; the
        // previous interceptor is restored after the read.
        const MessageBoxInterceptor previous = setMessageBoxInterceptor([&](const ShownBox &box) {
            boxes.append(box);
            progressAtBox.append({reading.form3.isVisible(), reading.form3.bar2->value()});
        });
        reading.readCard(answer);
        setMessageBoxInterceptor(previous);

        QCOMPARE(boxes.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(boxes[0].text, message);
            QCOMPARE(boxes[0].caption, QStringLiteral("Searching result"));
            // The third tick sets the gauge to 100 before showing the box, and only afterwards
            // resets it and hides the window.
            QCOMPARE(progressAtBox[0], std::make_pair(true, 100));
        }
        QCOMPARE(reading.form4.isVisible(), cardWindow);
        QCOMPARE(reading.form4.Label1->text(), cardIndex);
        QCOMPARE(reading.currentNumber(), qint64(currentNumber));
        QVERIFY(!reading.form3.isVisible());
        QCOMPARE(reading.form3.bar2->value(), 0);
        // Every outcome leaves the buffer empty.
        QVERIFY(reading.state.ReceiveBuffer.isEmpty());
    }

    void cardWindowShowsTheCardsUser()
    {
        PauseRecorder pauses;
        Reading reading(kUsers);
        // Card 2/1 is Kowalski's first duplicate: the bound rows show his fields and Label1 the
        // card's index 1.
        reading.readCard(answerOf(123456, 2, 1));
        QCOMPARE(reading.form4.windowTitle(), QStringLiteral("Information about card "));
        QCOMPARE(reading.form4.DBText1->text(), QStringLiteral("Jan"));
        QCOMPARE(reading.form4.DBText2->text(), QStringLiteral("Kowalski"));
        QCOMPARE(reading.form4.DBText3->text(), QStringLiteral("Staff"));
        QCOMPARE(reading.form4.DBText4->text(), QStringLiteral("2"));
        QCOMPARE(reading.form4.Label1->text(), QStringLiteral("1"));
        QCOMPARE(reading.form4.DBText5->text(), QStringLiteral("2"));

        // The data-bound rows follow the users table; the card's index stays.
        reading.users->next();
        QCOMPARE(reading.form4.DBText1->text(), QStringLiteral("Ewa"));
        QCOMPARE(reading.form4.DBText5->text(), QStringLiteral("3"));
        QCOMPARE(reading.form4.Label1->text(), QStringLiteral("1"));

        // Close only hides the window; the data binding stays in place.
        QTest::mouseClick(reading.form4.Button1, Qt::LeftButton);
        QVERIFY(!reading.form4.isVisible());

        // Moves while the window is hidden show when it opens again.
        reading.users->first();
        reading.form4.show();
        QCOMPARE(reading.form4.DBText1->text(), QStringLiteral("Anna"));
        QCOMPARE(reading.form4.DBText5->text(), QStringLiteral("1"));
    }

    // A screen reader meets each value of the card window by its row's name and reads what it shows.
    void cardWindowValuesReachScreenReaders()
    {
        PauseRecorder pauses;
        Reading reading(kUsers);
        reading.readCard(answerOf(123456, 2, 1));
        // Each accessible Name is the row's caption without its trailing dots.
        const QList<std::pair<QLabel *, QString>> rows{
            {reading.form4.DBText1, QStringLiteral("Name")},
            {reading.form4.DBText2, QStringLiteral("Surname")},
            {reading.form4.DBText3, QStringLiteral("Name of group")},
            {reading.form4.DBText4, QStringLiteral("Number of duplicates")},
            {reading.form4.Label1, QStringLiteral("Duplicates")},
            {reading.form4.DBText5, QStringLiteral("Number of databas")},
        };
        const QStringList shown{QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("Staff"),
                                QStringLiteral("2"),   QStringLiteral("1"),        QStringLiteral("2")};
        for (int row = 0; row < rows.size(); ++row) {
            QAccessibleInterface *access = QAccessible::queryAccessibleInterface(rows[row].first);
            QVERIFY(access);
            QCOMPARE(access->text(QAccessible::Name), rows[row].second);
            QCOMPARE(access->text(QAccessible::Value), shown[row]);
            QAccessibleTextInterface *text = access->textInterface();
            QVERIFY(text);
            // The text interface must return the same string, so a screen reader reading by
            // character range also gets the value.
            QCOMPARE(text->text(0, text->characterCount()), shown[row]);
        }
        // The values follow the users table.
        reading.users->next();
        QCOMPARE(QAccessible::queryAccessibleInterface(reading.form4.DBText1)->text(QAccessible::Value),
                 QStringLiteral("Ewa"));
    }

    // Kowalski (card number 2) holds INDEX 2.
    void cardStatusRowTellsWhatTheRegisterKnows_data()
    {
        QTest::addColumn<QList<CardRecord>>("records");
        QTest::addColumn<int>("cardIndex");
        QTest::addColumn<QString>("status");
        const QList<CardRecord> issued{
            registered(CardKind::UserCard, 2, 0), registered(CardKind::Duplicate, 2, 1),
            registered(CardKind::Duplicate, 2, 2), registered(CardKind::UserCard, 3, 0)};
        // Index 2 is the newest duplicate of card 2 and so current; index 1 is superseded by it.
        QTest::newRow("current") << issued << 2 << "current card";
        QTest::newRow("superseded") << issued << 1 << "replaced by duplicate 2";
        // Adding a withdrawal of index 2 turns its status to withdrawn.
        QTest::newRow("withdrawn") << issued + QList<CardRecord>{registered(CardKind::Withdrawal, 2, 2)} << 2
                                   << "withdrawn";
        // Only card 3 is registered, so card 2 is unknown to the register.
        QTest::newRow("unknown") << QList<CardRecord>{registered(CardKind::UserCard, 3, 0)} << 2
                                 << "not in the card register";
    }
    void cardStatusRowTellsWhatTheRegisterKnows()
    {
        QFETCH(QList<CardRecord>, records);
        QFETCH(int, cardIndex);
        QFETCH(QString, status);
        PauseRecorder pauses;
        MessageRecorder messages;
        // The lookup ignores its two arguments and returns this row's records.
        Reading reading(kUsers, 123456, [&](int32_t, int32_t) { return records; });
        // The caption is found by object name; the status value starts empty before any read.
        auto *caption = reading.form4.findChild<QLabel *>(QStringLiteral("Label8"));
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("Card status......................"));
        QVERIFY(caption->font().bold());
        QCOMPARE(reading.form4.CardStatus1->text(), QString());

        reading.readCard(answerOf(123456, 2, cardIndex));

        QVERIFY(messages.boxes.isEmpty());
        QVERIFY(reading.form4.isVisible());
        QCOMPARE(reading.form4.CardStatus1->text(), status);
        QCOMPARE(reading.form4.Label1->text(), QString::number(cardIndex));
        QCOMPARE(reading.form4.DBText5->text(), QStringLiteral("2"));
        QCOMPARE(QAccessible::queryAccessibleInterface(reading.form4.CardStatus1)->text(QAccessible::Name),
                 QStringLiteral("Card status"));
        // Like the card's index, the status stays with the card read while the bound rows follow the table.
        reading.users->next();
        QCOMPARE(reading.form4.CardStatus1->text(), status);
    }

    // A register that cannot be read is told on the status row; the read shows the card's user all the
    // same.
    void unreadableRegisterIsToldOnTheStatusRow()
    {
        PauseRecorder pauses;
        MessageRecorder messages;
        // The lookup throws as reading a damaged register file would; the read must still open the
        // card window.
        Reading reading(kUsers, 123456, [](int32_t, int32_t) -> QList<CardRecord> {
            throw PlatformError(
                QStringLiteral("karty.dbf is damaged: the file is 31 bytes long, shorter than a "
                               "table header."));
        });
        // Preset text proves the row is overwritten rather than left from an earlier card.
        reading.form4.CardStatus1->setText(QStringLiteral("current card")); // of an earlier card
        reading.readCard(answerOf(123456, 2, 2));
        QVERIFY(messages.boxes.isEmpty());
        QVERIFY(reading.form4.isVisible());
        QCOMPARE(reading.form4.DBText5->text(), QStringLiteral("2"));
        QCOMPARE(reading.form4.Label1->text(), QStringLiteral("2"));
        QCOMPARE(reading.form4.CardStatus1->text(),
                 QStringLiteral("card register unreadable: karty.dbf is damaged: the file is 31 bytes long, "
                                "shorter than a table header."));
        QVERIFY(!reading.form3.isVisible());
    }

    void cardWindowCaptions()
    {
        // A TForm4 with neither data source nor reader.
        TForm4 form;
        const QStringList captions{
            QStringLiteral("Name......................................."),
            QStringLiteral("Surname..............................."),
            QStringLiteral("Name of group......................"),
            QStringLiteral("Number of duplicates.............."),
            QStringLiteral("Duplicates............................"),
            QStringLiteral("Number of databas............... "),
        };
        for (int row = 0; row < captions.size(); ++row) {
            // Captions are Label2 to Label7 in row order; Label1 holds the card's index.
            auto *label = form.findChild<QLabel *>(QStringLiteral("Label%1").arg(row + 2));
            QVERIFY(label);
            QCOMPARE(label->text(), captions[row]);
            QVERIFY(label->font().bold());
        }
        QCOMPARE(form.Label1->text(), QStringLiteral("0"));
        QCOMPARE(form.Button1->text(), QStringLiteral("Close"));
        // Without a table, or with an empty one, the bound rows are empty.
        QVERIFY(form.DBText1->text().isEmpty());
    }

    // Both card windows open in the middle of the screen, frame included, also when they were
    // moved away and are shown again.
    void cardWindowsOpenCentred()
    {
        TForm3 form3;
        TForm4 form4;
        // Centre of the primary screen's area free of panels; comparing frameGeometry counts the
        // window frame.
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        for (QWidget *window : {static_cast<QWidget *>(&form3), static_cast<QWidget *>(&form4)}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->frameGeometry().center(), centre);
            window->hide();
            // Moving the window away and showing it again must recentre it, so centring has to
            // happen on each show.
            window->move(0, 0);
            window->show();
            QCOMPARE(window->frameGeometry().center(), centre);
            window->hide();
        }
    }

    // A second click mid-read restarts the tick count but keeps the gauge, so progress goes on
    // rising.
    void readPressedAgainRestartsTheCount()
    {
        MessageRecorder messages;
        PauseRecorder pauses;
        Reading reading(kUsers);
        reading.reader->Button2Click();
        reading.reader->Timer1Timer();
        reading.reader->Timer1Timer();
        reading.reader->Button2Click();
        QCOMPARE(reading.state.ReadTick, 0);
        QCOMPARE(reading.form3.bar2->value(), 20); // not reset
        reading.reader->Timer1Timer();
        QCOMPARE(reading.form3.bar2->value(), 30);
        // Two commands from the first read and one from the second click; the next tick, the
        // second of the new read, adds the fourth.
        QCOMPARE(reading.trace.size(), 3);
        reading.reader->Timer1Timer();
        QCOMPARE(reading.trace.size(), 4);
        reading.state.ReceiveBuffer.append(answerOf(123456, 3, 0));
        reading.reader->Timer1Timer();
        QVERIFY(reading.form4.isVisible());
        QCOMPARE(reading.currentNumber(), 3);
        QCOMPARE(pauses.pauses, (QList<int>{250, 250}));
    }

    void gaugeStopsAtHundred()
    {
        PauseRecorder pauses;
        Reading reading(kUsers);
        // Starting at 95, one tick of +10 is held at 100.
        reading.form3.bar2->setValue(95);
        reading.reader->Button2Click();
        reading.reader->Timer1Timer();
        QCOMPARE(reading.form3.bar2->value(), 100);
    }

    void cardWriteEndsARead()
    {
        MessageRecorder messages;
        PauseRecorder pauses;
        Reading reading(kUsers);
        // The writer shares the link, progress window and Timer1 with the reader.
        CardWriter writer(reading.link, reading.form3, reading.Timer1);
        reading.reader->Button2Click();
        reading.reader->Timer1Timer();
        const auto password = CardPassword();
        // Starting a write after one read tick stops the shared timer and hides the progress
        // window, leaving ReadTick at 1 and no card window.
        writer.WriteCardImage(123456, 3, 0, password[0], password[1], password[2], password[3], 0, 0, 0, 0xA5,
                              0, 0, 0, 0xA5, 0, 0, 0, 0xA5, 0, 0, 0, 0xA5);
        QVERIFY(!reading.Timer1.isActive());
        QVERIFY(!reading.form3.isVisible());
        QCOMPARE(reading.state.ReadTick, 1);
        QVERIFY(!reading.form4.isVisible());
        QVERIFY(messages.boxes.isEmpty());
    }

    // Timer1's own ticks drive the read when the event loop runs.
    void timerTicksDriveTheRead()
    {
        PauseRecorder pauses;
        Reading reading(kUsers);
        // The programmer answers right after the second command (this slot runs after the reader's).
        QObject::connect(&reading.Timer1, &QTimer::timeout, &reading.Timer1, [&] {
            if (reading.state.ReadTick == 2)
                reading.state.ReceiveBuffer.append(answerOf(123456, 2, 2));
        });
        reading.reader->Button2Click();
        // Three ticks at 100 ms end well within two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!reading.Timer1.isActive(), 2000);
        QVERIFY(reading.form4.isVisible());
        QCOMPARE(reading.currentNumber(), 2);
    }
};

// QTEST_MAIN creates a full GUI application, which the windows and screen queries need.
QTEST_MAIN(TestCardReading)
#include "TestCardReading.moc"
