// The card register window: newest first, the filter, the button that makes a holder current, the
// export of the rows shown, and a holder's cards still out there.
#include "CardRegisterFixture.h"
#include "exchange/CardRegisterCsv.h"
#include "platform/base/PlatformError.h"
#include "platform/base/TextFold.h"
#include "register/CardRegister.h"
#include "register/CardRegisterModel.h"
#include "register/CardRegisterSnapshot.h"
#include "register/CardRegisterWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Oldest first: Żółkiewski's card 0 and duplicate 1, a reader card, Nowak's card, card 1 withdrawn.
void fill(const QString &folder)
{
    // Appended oldest first, so the window, which lists newest first, shows the withdrawal at row
    // 0 and Żółkiewski's first user card at row 4.
    CardRegister cards(folder);
    cards.append(userCard(0));
    cards.append(userCard(1, CardKind::Duplicate));
    cards.append(readerCard(QStringLiteral("New reader")));
    // Nowak is a copy of card 0 with holder and card number both set to 17, and a surname holding
    // a comma and double quotes, which the CSV export then has to quote and escape.
    CardRecord nowak = userCard(0);
    nowak.surname = QStringLiteral("Nowak, \"Jr\"");
    nowak.name = QStringLiteral("Jan");
    nowak.holderNumber = nowak.cardNumber = 17;
    cards.append(nowak);
    cards.append(userCard(1, CardKind::Withdrawal));
}

QStringList column(const CardRegisterModel &model, int column)
{
    // Reads the texts the model shows at one column for every row, so the tests compare what is
    // displayed and not the stored records.
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.rowTexts(row)[column];
    return texts;
}

void select(CardRegisterWindow &window, int row)
{
    // The row is selected through the table view found by the object name "CardList", so the
    // window reacts through its own selection handling.
    window.findChild<QTableView *>(QStringLiteral("CardList"))->selectRow(row);
}

} // namespace

class TestCardRegisterWindow : public QObject {
    Q_OBJECT

private slots:
    void listsNewestFirstNarrowedByTheFilter_data();
    void listsNewestFirstNarrowedByTheFilter();
    void makesTheHolderOfAUserCardCurrent();
    void exportsTheRowsAsShown();
    void showsTheHoldersCardsStillOutThere_data();
    void showsTheHoldersCardsStillOutThere();
    void filterFindsWhatAPlainSearchFinds_data();
    void filterFindsWhatAPlainSearchFinds();
    void readsPastRemovedRecords_data();
    void readsPastRemovedRecords();
};

void TestCardRegisterWindow::listsNewestFirstNarrowedByTheFilter_data()
{
    QTest::addColumn<QStringList>("typed"); // the filter's texts one after another
    QTest::addColumn<QStringList>("kinds"); // the rows shown after the last, by kind
    // The five cards of fill, newest first: the withdrawal appended last leads and Żółkiewski's
    // first user card comes last.
    const QStringList all = {"Withdrawal card", "User card", "Reader card", "Duplicate", "User card"};
    QTest::newRow("no filter") << QStringList{""} << all;
    // Each text replaces the one before, so the filter narrows step by step; "ż" in any case
    // matches only Żółkiewski's three cards, not Nowak's or the reader card.
    QTest::newRow("surname without regard to case")
        << QStringList{"ż", "żÓ", "ŻÓŁ"} << QStringList{"Withdrawal card", "Duplicate", "User card"};
    QTest::newRow("name") << QStringList{"jan"} << QStringList{"User card"};
    // 17 is only Nowak's card number, so exactly his user card is left.
    QTest::newRow("card number") << QStringList{"17"} << QStringList{"User card"};
    QTest::newRow("kind") << QStringList{"dup"} << QStringList{"Duplicate"};
    const QStringList zolkiewski = {"Withdrawal card", "Duplicate", "User card"};
    QTest::newRow("Polish letters typed plain") << QStringList{"zol", "ZOLK"} << zolkiewski;
    // "łuk" finds Żółkiewski's cards through his first name Łukasz.
    QTest::newRow("plain letters typed Polish") << QStringList{"łuk"} << zolkiewski;
    QTest::newRow("nothing matches") << QStringList{"zz"} << QStringList{};
    // Typing and erasing back to an empty text must bring all five rows back, so the filter may
    // not only narrow from the rows it showed last.
    QTest::newRow("typed and erased again") << QStringList{"n", "no", "now", "no", "n", ""} << all;
    // "reader" does not extend "nowak", so its rows cannot be taken from the single Nowak row
    // shown before.
    QTest::newRow("replaced by an unrelated text")
        << QStringList{"nowak", "reader"} << QStringList{"Reader card"};
}

void TestCardRegisterWindow::listsNewestFirstNarrowedByTheFilter()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, kinds);
    QTemporaryDir dir;
    fill(dir.path());
    CardRegisterWindow window(dir.path());
    // Every test here fills the window through reload after constructing it.
    window.reload();
    QCOMPARE(window.objectName(), QStringLiteral("CardRegisterWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Card register"));
    auto *filter = window.findChild<QLineEdit *>(QStringLiteral("Filter"));
    // Each setText is a separate change of the filter, applied on top of the text before it.
    for (const QString &text : typed)
        filter->setText(text);
    // Column 2 holds the kind, which tells the five cards apart in the expected lists.
    QCOMPARE(column(*window.model(), 2), kinds);
}

void TestCardRegisterWindow::makesTheHolderOfAUserCardCurrent()
{
    QTemporaryDir dir;
    fill(dir.path());
    CardRegisterWindow window(dir.path());
    window.reload();
    // The spy records each userChosen emission; its first argument is the holder number, read here
    // as a 64-bit integer.
    QSignalSpy chosen(&window, &CardRegisterWindow::userChosen);
    auto *makeCurrent = window.findChild<QPushButton *>(QStringLiteral("MakeUserCurrent"));
    QVERIFY(!makeCurrent->isEnabled()); // nothing selected
    select(window, 2);                  // the reader card
    // A reader card row keeps the button disabled, while a user card row enables it.
    QVERIFY(!makeCurrent->isEnabled());
    select(window, 1); // Nowak's card
    QVERIFY(makeCurrent->isEnabled());
    makeCurrent->click();
    select(window, 0); // the withdrawal card
    makeCurrent->click();
    QCOMPARE(chosen.size(), 2);
    // 17 is Nowak's holder number and 5 the holder of Żółkiewski's withdrawn card, so a withdrawal
    // row also makes its holder current.
    QCOMPARE(chosen[0][0].toLongLong(), 17);
    QCOMPARE(chosen[1][0].toLongLong(), 5);
}

void TestCardRegisterWindow::exportsTheRowsAsShown()
{
    QTemporaryDir dir;
    fill(dir.path());
    CardRegisterWindow window(dir.path());
    // The window writes the export through these two hooks, set here to the CSV exchange format.
    window.exportHeader = exchange::cardCsvHeader();
    window.exportRow = exchange::cardCsvRow;
    window.reload();
    QString suggested;
    // The file dialog is replaced by a lambda that keeps the suggested path and answers with
    // out.csv in the test folder.
    window.chooseExportFile = [&](const QString &path) {
        suggested = path;
        return dir.filePath(QStringLiteral("out.csv"));
    };
    // "user card" matches the kind of Nowak's card and of Żółkiewski's first card only, so two
    // rows are exported, Nowak's first because the rows go out newest first.
    window.findChild<QLineEdit *>(QStringLiteral("Filter"))->setText(QStringLiteral("user card"));
    window.findChild<QPushButton *>(QStringLiteral("Export"))->click();
    QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("card-register.csv"));
    // Told where it went, as the Export window tells it.
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("ExportResult"))->text(),
             QStringLiteral("2 cards written to %1")
                 .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("out.csv")))));

    QFile file(dir.filePath(QStringLiteral("out.csv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Three lines each ending in CR LF split on '\n' give four parts, the last one empty.
    QCOMPARE(lines.size(), 4); // header, two rows, nothing after the last CR LF
    // The one format of the card register's CSV files, as "Tools" > "Export..." writes it.
    QCOMPARE(lines[0], QByteArray("\xEF\xBB\xBF"
                                  "Date,Time,Kind,System code,Card number,Index,Holder,Surname,Name,Group,"
                                  "Rights,Reader,Reader name,Relay time,Flags,Mode,Operator,Verification,Outcome\r"));
    // Nowak's surname holds a comma and quotes, so the field is wrapped in quotes with each inner
    // quote doubled; the rights list holds commas too and is quoted for the same reason.
    QCOMPARE(lines[1], QByteArray("2025-03-03,12:00:07,User card,1,17,0,17,\"Nowak, \"\"Jr\"\"\",Jan,Group 1,"
                                  "\"1,16-24,41,43,46,48,96\",,,,,,Administrator,,Written\r"));
    // Compared as UTF-8 bytes, so the Polish letters of the surname and name must be written in
    // UTF-8.
    QCOMPARE(lines[2], QStringLiteral("2025-03-03,12:00:07,User card,1,5,0,5,Żółkiewski,Łukasz,Group 1,"
                                      "\"1,16-24,41,43,46,48,96\",,,,,,Administrator,,Written\r")
                           .toUtf8());

    // Never onto a table of the folder.
    window.chooseExportFile = [&](const QString &) { return dir.filePath(QStringLiteral("karty.dbf")); };
    // The table's bytes are read before the attempt, so the test can show the refused export left
    // karty.dbf unchanged; a file that cannot be opened reads as empty.
    const QByteArray registerBytes = [&] {
        QFile table(dir.filePath(QStringLiteral("karty.dbf")));
        return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
    }();
    // exportTo is called directly with a path to the folder's table and must throw PlatformError
    // instead of writing.
    QVERIFY_THROWS_EXCEPTION(PlatformError, window.exportTo(dir.filePath(QStringLiteral("karty.dbf"))));
    QFile table(dir.filePath(QStringLiteral("karty.dbf")));
    QVERIFY(table.open(QIODevice::ReadOnly));
    QCOMPARE(table.readAll(), registerBytes);
}

void TestCardRegisterWindow::showsTheHoldersCardsStillOutThere_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("userIndex"); // -1: no user has the number
    QTest::addColumn<QStringList>("cards");
    // Row 0 is the withdrawal of Żółkiewski's card 1 and row 3 his duplicate; both belong to
    // holder 5, so their lists differ only through the user's index the hook answers with.
    QTest::newRow("user at index 2") << 0 << 2
                                     << QStringList{"Index 0: replaced by duplicate 2", "Index 1: withdrawn",
                                                    "Index 2: never written"};
    QTest::newRow("user at index 1") << 3 << 1
                                     << QStringList{"Index 0: replaced by duplicate 1", "Index 1: withdrawn"};
    // When the hook reports no user, the list stays empty and the title names the number the
    // window asked about.
    QTest::newRow("user removed") << 0 << -1 << QStringList{};
    // A reader card row gets an empty list even though the hook would answer with index 1.
    QTest::newRow("reader card") << 2 << 1 << QStringList{};
}

void TestCardRegisterWindow::showsTheHoldersCardsStillOutThere()
{
    QFETCH(int, row);
    QFETCH(int, userIndex);
    QFETCH(QStringList, cards);
    QTemporaryDir dir;
    fill(dir.path());
    CardRegisterWindow window(dir.path());
    qint64 askedFor = 0;
    // The hook answers with the row's index, or with nothing when that index is negative; askedFor
    // keeps the number the window asked about, which the title check then uses.
    window.userIndex = [&](qint64 number) -> std::optional<int> {
        askedFor = number;
        return userIndex < 0 ? std::nullopt : std::optional<int>(userIndex);
    };
    window.reload();
    select(window, row);
    auto *list = window.findChild<QListWidget *>(QStringLiteral("CardsOutThere"));
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    QCOMPARE(shown, cards);
    // Only the case without a user checks the title, since it is the one that names the number
    // asked for.
    if (userIndex < 0)
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("CardsOutThereTitle"))->text(),
                 QStringLiteral("No user has the number %1 any more.").arg(askedFor));
}

void TestCardRegisterWindow::filterFindsWhatAPlainSearchFinds_data()
{
    QTest::addColumn<QString>("before"); // the text typed before, whose rows a longer text narrows
    QTest::addColumn<QString>("text");
    QTest::newRow("first letter") << ""
                                  << "k";
    // "kowalski1" matches the Kowalski cards numbered 12, 16, 100, 104, 108, 112 and 116, since
    // Kowalski takes every fourth number from 0; "kowalski12" leaves only 12.
    QTest::newRow("narrowed from few rows") << "kowalski1"
                                            << "kowalski12";
    // "a" matches most of the 120 rows through Anna and Paweł, so narrowing starts from nearly the
    // whole list.
    QTest::newRow("narrowed from most rows") << "a"
                                             << "an";
    QTest::newRow("Polish capitals") << "ż"
                                     << "ŻÓŁ";
    QTest::newRow("card number") << "1"
                                 << "12";
    QTest::newRow("kind") << "with"
                          << "withdrawal";
    QTest::newRow("kinds and names") << ""
                                     << "r";
    QTest::newRow("several kinds narrowed") << "car"
                                            << "card";
    QTest::newRow("a kind narrowed from few rows") << "u"
                                                   << "dup";
    QTest::newRow("across two fields") << ""
                                       << "anna kowalski";
    QTest::newRow("Polish letters typed plain") << "zo"
                                                << "zolw";
    // The expected rows come from the same fold as the snapshot's, so whatever the lone accent
    // folds to, both sides must agree.
    QTest::newRow("only a mark that folding takes away") << ""
                                                        << QStringLiteral("\u0301");
    QTest::newRow("not in the code page") << ""
                                          << "€";
    // A blank at either end of the text also finds the blanks that pad the stored fields.
    QTest::newRow("blank after a surname") << "anna"
                                           << "anna1 ";
    QTest::newRow("blank before a card number") << ""
                                                << " 1";
    QTest::newRow("blanks at both ends") << ""
                                         << " 7 ";
    // Blanks alone still count as a text with a blank at its ends, so they are matched against the
    // padded fields.
    QTest::newRow("only blanks") << ""
                                 << "  ";
}

void TestCardRegisterWindow::filterFindsWhatAPlainSearchFinds()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QTemporaryDir dir;
    CardRegister cards(dir.path());
    const QStringList surnames = {"Kowalski", "Żółw", "Nowak", "Anna"};
    // Cards 4, 13, 22 and so on, where i % 9 is 4, are reader cards, and the rest are user cards
    // whose kind cycles with i % 3; the number at the end of each surname keeps the surnames
    // distinct.
    for (int i = 0; i < 120; ++i) {
        CardRecord card =
            i % 9 == 4 ? readerCard(QStringLiteral("New reader")) : userCard(i % 16, CardKind(i % 3));
        card.surname = surnames[i % surnames.size()] + QString::number(i);
        card.name = i % 2 ? QStringLiteral("Anna") : QStringLiteral("Paweł");
        card.cardNumber = i;
        cards.append(card);
    }
    // The plain search: each card's fields as the window shows them, folded as the user search
    // folds them (case and Polish letters ignored), newest first.
    const QList<CardRecord> all = cards.readAll();
    // Filled from the last record back to the first, so the expected indexes are newest first like
    // the snapshot's.
    QVector<int> expected;
    for (int i = int(all.size()) - 1; i >= 0; --i) {
        const CardRecord &card = all[i];
        const QStringList fields = {card.surname, card.name, card.readerName,
                                    QString::number(card.cardNumber),
                                    card.kind == CardKind::ReaderCard   ? QStringLiteral("Reader card")
                                    : card.kind == CardKind::Withdrawal ? QStringLiteral("Withdrawal card")
                                    : card.kind == CardKind::Duplicate  ? QStringLiteral("Duplicate")
                                                                        : QStringLiteral("User card")};
        // A text with a blank at either end is matched against the fields padded to their stored
        // widths: the card number right-justified to 5, the kind to 15, and the rest to 40; card
        // 12 is stored as "   12", which contains " 1", while 21 as "   21" does not.
        const bool asStored = text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
        for (int f = 0; f < fields.size(); ++f) {
            const QString field = !asStored ? fields[f]
                                  : f == 3  ? fields[f].rightJustified(5) // CARD_NR N 5
                                            : fields[f].leftJustified(f == 4 ? 15 : 40);
            // Both sides are folded the same way; the first field that matches adds the row once,
            // and the break keeps a second matching field from adding it again.
            if (textfold::fold(field).contains(textfold::fold(text))) {
                expected.append(i);
                break;
            }
        }
    }
    const CardRegisterSnapshot snapshot = CardRegisterSnapshot::read(cards.filePath());
    const QVector<int> earlier = snapshot.matching(before);
    QCOMPARE(snapshot.matching(text), expected);
    // Given the rows of the earlier, shorter text, matching may search only those, and must still
    // give the same rows as a search of the whole register.
    QCOMPARE(snapshot.matching(text, &earlier), expected);
}

void TestCardRegisterWindow::readsPastRemovedRecords_data()
{
    QTest::addColumn<QList<int>>("removed"); // rows marked removed by another program
    QTest::newRow("none") << QList<int>{};
    QTest::newRow("the first") << QList<int>{0};
    QTest::newRow("one between") << QList<int>{7};
    QTest::newRow("first, between and last") << QList<int>{0, 1, 9, 19};
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
}

void TestCardRegisterWindow::readsPastRemovedRecords()
{
    QFETCH(QList<int>, removed);
    QTemporaryDir dir;
    CardRegister cards(dir.path());
    for (int i = 0; i < 20; ++i) {
        CardRecord card = userCard(i % 3);
        card.cardNumber = i;
        // Odd card numbers belong to holder 7 and even ones to holder 8.
        card.holderNumber = i % 2 ? 7 : 8;
        cards.append(card);
    }
    QFile file(cards.filePath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(12);
    // In the dBASE header, bytes 8 and 9 hold the header length and bytes 10 and 11 the record
    // length, both little-endian; records follow right after the header.
    const int headerLength = uchar(header[8]) | uchar(header[9]) << 8;
    const int recordLength = uchar(header[10]) | uchar(header[11]) << 8;
    for (int row : removed) {
        QVERIFY(file.seek(headerLength + qint64(row) * recordLength));
        // A '*' in a record's first byte marks it deleted in dBASE, which is how another program
        // removes a row.
        QCOMPARE(file.write("*"), 1);
    }
    file.close();

    // Since each card's number is its row, the live numbers are simply the rows left unmarked.
    QList<int> live;      // card numbers, oldest first
    QList<int> ofHolder7; // of holder 7
    for (int row = 0; row < 20; ++row) {
        if (removed.contains(row))
            continue;
        live << row;
        if (row % 2)
            ofHolder7 << row;
    }
    const CardRegisterSnapshot snapshot = CardRegisterSnapshot::read(cards.filePath());
    // Marked records are skipped, including the case where all twenty are marked and the snapshot
    // is empty.
    QCOMPARE(snapshot.size(), live.size());
    QList<int> read;
    for (int i = 0; i < snapshot.size(); ++i)
        read << snapshot.card(i).cardNumber;
    QCOMPARE(read, live);
    QList<int> holders;
    // The cards of holder 7 under system code 1 must be the odd rows still live, oldest first.
    for (const CardRecord &card : snapshot.cardsOfHolder(1, 7))
        holders << card.cardNumber;
    QCOMPARE(holders, ofHolder7);
    // As stored, through the file: a text with a blank at its end.
    QVector<int> newestFirst;
    for (int i = snapshot.size() - 1; i >= 0; --i)
        newestFirst << i;
    // Every card is a user card whose kind text contains "card", so both texts match every row,
    // the one with the blank through the kind padded as stored.
    QCOMPARE(snapshot.matching(QStringLiteral("card ")), newestFirst);
    QCOMPARE(snapshot.matching(QStringLiteral("card")), newestFirst);
}

QTEST_MAIN(TestCardRegisterWindow)
#include "TestCardRegisterWindow.moc"
