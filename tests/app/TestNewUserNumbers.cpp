// "Add" and the import give a new user no number whose card is still out there by the card register,
// and say which number they passed over and why; without a readable register they number as ever.
#include "MainWindowFixture.h"
#include "common/TestSupport.h"
#include "exchange/ImportWindow.h"
#include "exchange/UserImport.h"
#include "platform/dbase/Table.h"
#include "records/UsersPage.h"
#include "register/CardRegister.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// One register entry to write: number fills both the card and the holder number, and index tells a
// first card (0) from its duplicate (1), so a withdrawal names exactly one of them.
struct Written {
    CardKind kind;
    int number;
    int index;
};

// Every card gets the same holder and time, which the expected notices quote word for word, and
// the same system code 1.
CardRecord cardOf(const Written &written)
{
    CardRecord card;
    card.when = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
    card.kind = written.kind;
    card.systemCode = 1;
    card.cardNumber = card.holderNumber = written.number;
    card.index = written.index;
    card.surname = QStringLiteral("Nowak");
    card.name = QStringLiteral("Anna");
    return card;
}

// Logged in as administrator over users 1 to 4 and a group "Staff".
TForm1 &windowOverFourUsers(MainWindowFixture &fixture)
{
    TForm1 &form = fixture.create();
    form.Table3->insert();
    form.Table3->fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Staff"));
    form.Table3->post();
    for (int number = 1; number <= 4; ++number) {
        form.Table1->insert();
        form.Table1->fieldByName(QStringLiteral("NUMBER")).setAsInteger(number);
        form.Table1->post();
    }
    form.show();
    QTest::keyClicks(form.Edit5, QStringLiteral("A"));
    QTest::keyClick(form.Edit5, Qt::Key_Return);
    return form;
}

// Reads NUMBER from the last count records by 1-based record number: over six records with count 2
// it reads records 5 and 6, the rows the import appended.
QList<qint64> lastNumbers(Table &users, int count)
{
    QList<qint64> numbers;
    for (int recNo = users.recordCount() - count + 1; recNo <= users.recordCount(); ++recNo)
        numbers << users.valueAt(recNo, users.fieldPosition(QStringLiteral("NUMBER"))).toLongLong();
    return numbers;
}

const QString kPassed5 =
    QStringLiteral("Number 5 skipped: Nowak Anna's card of 2025-01-02 is not withdrawn.");

} // namespace

class TestNewUserNumbers : public QObject {
    Q_OBJECT

private slots:
    void addThenImport_data();
    void addThenImport();
    void passingOverStopsAtTheLargestCardNumber();
};

// Users 1 to 4 exist, so the free run starts at 5; each row gives the cards written first, then
// the number Add gives, its status notice, the two import numbers and the import summary's notice.
void TestNewUserNumbers::addThenImport_data()
{
    QTest::addColumn<QList<Written>>("written"); // none: no karty.dbf
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<qint64>("added");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QList<qint64>>("imported");
    QTest::addColumn<QString>("importNotice");

    const QList<qint64> sixSeven{6, 7};
    QTest::newRow("no register") << QList<Written>{} << false << qint64(5) << "" << sixSeven << "";
    QTest::newRow("card withdrawn") << QList<Written>{{CardKind::UserCard, 5, 0},
                                                      {CardKind::Withdrawal, 5, 0}}
                                    << false << qint64(5) << "" << sixSeven << "";
    // Cards 5 and 8 are out: Add passes 5 and takes 6, then the import takes 7, passes 8 and takes
    // 9, naming only 8 in its summary.
    QTest::newRow("card out there") << QList<Written>{{CardKind::UserCard, 5, 0}, {CardKind::UserCard, 8, 0}}
                                    << false << qint64(6) << kPassed5 << QList<qint64>{7, 9}
                                    << "Number 8 skipped: Nowak Anna's card of 2025-01-02 is not withdrawn.";
    // The withdrawal names index 1, the duplicate, so the index 0 card still counts as out and 5
    // stays passed over; the import then takes 7 and 8 with nothing to skip.
    QTest::newRow("duplicate withdrawn, first card lost")
        << QList<Written>{{CardKind::UserCard, 5, 0},
                          {CardKind::Duplicate, 5, 1},
                          {CardKind::Withdrawal, 5, 1}}
        << false << qint64(6) << kPassed5 << QList<qint64>{7, 8} << "";
    // An unreadable file does not stop numbering: 5, 6 and 7 are given as with no register, and
    // both Add and the import say the register could not be read.
    QTest::newRow("damaged register")
        << QList<Written>{} << true << qint64(5) << "Card register unreadable: karty.dbf" << sixSeven
        << "Card register unreadable: karty.dbf";
}

void TestNewUserNumbers::addThenImport()
{
    QFETCH(QList<Written>, written);
    QFETCH(bool, damaged);
    QFETCH(qint64, added);
    QFETCH(QString, notice);
    QFETCH(QList<qint64>, imported);
    QFETCH(QString, importNotice);

    MainWindowFixture fixture;
    const QDir folder(fixture.tables.path());
    // Cards go into the tables folder before the window is created; the damaged case then
    // overwrites the file with 40 bytes of 'x'.
    CardRegister cards(folder.path());
    for (const Written &card : written)
        cards.append(cardOf(card));
    if (damaged) {
        QFile file(folder.filePath(QStringLiteral("karty.dbf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(40, 'x'));
    }
    // Started before the window, so the single box counted at the end covers everything shown
    // during Add and the import.
    MessageRecorder boxes;
    TForm1 &form = windowOverFourUsers(fixture);

    UsersPage &page = *form.usersPage;
    page.SpeedButton4->click();
    page.Button9->click();
    QCOMPARE(form.Table1->fieldByName(QStringLiteral("NUMBER")).asInteger(), added);
    // An empty expected notice needs an empty status line; otherwise only the start is compared,
    // as the shown text may go on after it.
    if (notice.isEmpty())
        QCOMPARE(form.statusNotice(), QString());
    else
        QVERIFY2(form.statusNotice().startsWith(notice), qPrintable(form.statusNotice()));

    const QString csv = folder.filePath(QStringLiteral("new.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("SURNAME,NAME,GROUP\nKos,Ewa,Staff\nLis,Jan,Staff\n");
    file.close();
    const exchange::ImportPreview preview = exchange::previewUserImportFile(
        csv, *form.Table1, exchange::groupNames(*form.Table3), form.NewUserNumberCheck());
    QCOMPARE((QList<qint64>{preview.rows[0].number, preview.rows[1].number}), imported);
    ImportWindow window(*form.Table1, preview, csv);
    window.numberCheck = [&form] { return form.NewUserNumberCheck(); };
    // With no expected notice this asks that the summary hold no line break at all, since contains
    // of a bare newline must then be false.
    QCOMPARE(window.Summary->text().contains(QStringLiteral("\n") + importNotice), !importNotice.isEmpty());
    window.ImportButton->click();
    QCOMPARE(lastNumbers(*form.Table1, 2), imported);
    QVERIFY(boxes.boxes.size() == 1 && boxes.boxes[0].text == QStringLiteral("2 users were imported."));
}

// A card 65535 is out and user 65534 exists, so the only number left would be 65535; Add must
// refuse: no record is added and one box states the limit.
void TestNewUserNumbers::passingOverStopsAtTheLargestCardNumber()
{
    MainWindowFixture fixture;
    CardRegister(fixture.tables.path()).append(cardOf({CardKind::UserCard, 65535, 0}));
    MessageRecorder boxes;
    TForm1 &form = windowOverFourUsers(fixture);
    form.Table1->insert();
    form.Table1->fieldByName(QStringLiteral("NUMBER")).setAsInteger(65534);
    form.Table1->post();
    const int users = form.Table1->recordCount();

    form.usersPage->SpeedButton4->click();
    form.usersPage->Button9->click();
    QCOMPARE(form.Table1->recordCount(), users);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, QStringLiteral("The maximum quantity of users this 65535."));
}

QTEST_MAIN(TestNewUserNumbers)
#include "TestNewUserNumbers.moc"
