// The "Cards to rewrite" window over the program's tables: what it says without a usable register,
// the counts that head it, the filter, the button that asks for a write, and the export and PDF.
#include "common/TestSupport.h"
#include "records/PagesFixture.h"
#include "register/CardRegister.h"
#include "stale/StaleCardsWindow.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// Packs reader rights the same way as in the other tests: reader r sets 0x80 >> ((r-1)%8) in byte
// (r-1)/8. Index and kind keep CardRecord's defaults.
CardRecord cardOf(qint64 number, const QString &surname, const QList<int> &readers)
{
    CardRecord card;
    card.when = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    card.systemCode = 4711;
    card.cardNumber = int32_t(number);
    card.holderNumber = number;
    card.surname = surname;
    card.group = QStringLiteral("Staff");
    card.rights = QByteArray(12, '\0');
    for (int r : readers)
        card.rights[(r - 1) / 8] = char(uchar(card.rights[(r - 1) / 8]) | (0x80 >> ((r - 1) % 8)));
    return card;
}

// Staff may pass reader 1; Nowak (7) and Lis (8) are of Staff, readers 1 Door and 3 Gate.
struct Sample {
    Sample()
    {
        putGroup(*tables.groups, 1, QStringLiteral("Staff"), {1});
        putUser(*tables.users, 7, QStringLiteral("Nowak"), QStringLiteral("Staff"));
        putUser(*tables.users, 8, QStringLiteral("Lis"), QStringLiteral("Staff"));
        putReader(*tables.readers, 1, QStringLiteral("Door"));
        putReader(*tables.readers, 3, QStringLiteral("Gate"));
        // Gives the window the same system code that cardOf writes, so the written cards are the
        // ones compared.
        window.setSystemCode(4711);
    }
    void writeCards()
    {
        CardRegister cards(tables.dir.path());
        cards.append(cardOf(7, QStringLiteral("Nowak"), {1, 3})); // opens Gate against the tables
        cards.append(cardOf(8, QStringLiteral("Lis"), {}));       // lacks Door
        cards.append(cardOf(9, QStringLiteral("Gone"), {1}));     // nobody has number 9
    }
    ProgramTables tables;
    // Declared after tables, so the tables are built first and the references passed here point at
    // finished objects.
    StaleCardsWindow window{*tables.groups, *tables.users, *tables.readers, tables.dir.path()};
};

} // namespace

class TestStaleCardsWindow : public QObject {
    Q_OBJECT
private slots:
    void withoutAUsableRegister_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no karty.dbf
        QTest::addColumn<QString>("note");
        QTest::newRow("none") << QByteArray() << "No card register in this folder";
        QTest::newRow("damaged") << QByteArray("garbage") << "The card register cannot be read";
    }

    // Showing the window must raise no message box. It shows the note, leaves both lists empty,
    // keeps the write button disabled, and carries the note into the report.
    void withoutAUsableRegister()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, note);
        Sample sample;
        if (!file.isEmpty()) {
            QFile damaged(sample.tables.path(QStringLiteral("karty.dbf")));
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(file);
        }
        MessageRecorder boxes;
        sample.window.show();
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY2(sample.window.Note->text().startsWith(note), qPrintable(sample.window.Note->text()));
        QVERIFY(sample.window.Note->isVisible());
        QCOMPARE(sample.window.Holders->model()->rowCount(), 0);
        QCOMPARE(sample.window.GoneCards->model()->rowCount(), 0);
        QVERIFY(!sample.window.WriteCard->isEnabled());
        QVERIFY(sample.window.reportHtml().contains(note));
    }

    void listsCountsFilterAndWrite()
    {
        Sample sample;
        sample.writeCards();
        sample.window.show();
        QVERIFY(!sample.window.Note->isVisible());
        QCOMPARE(sample.window.Counts->text(),
                 QStringLiteral("reader 1 Door: 1 card opens it that the tables deny\n"
                                "reader 3 Gate: 1 card opens it that the tables deny"));
        QTableView *holders = sample.window.Holders;
        QCOMPARE(holders->model()->rowCount(), 2);
        // Holder 7 comes first and is shown in bold because its card opens Gate, which Staff does
        // not grant.
        QCOMPARE(holders->model()->index(0, 0).data().toString(), QStringLiteral("7")); // opens Gate: first
        QCOMPARE(holders->model()->index(0, 5).data().toString(), QStringLiteral("3 Gate"));
        QVERIFY(holders->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        // Holder 8's card lacks Door, and a row that only lacks readers gets no font.
        QCOMPARE(holders->model()->index(1, 6).data().toString(), QStringLiteral("1 Door"));
        QVERIFY(!holders->model()->index(1, 0).data(Qt::FontRole).isValid());
        // Card 9 has no user, so its holder is given as "removed".
        QCOMPARE(sample.window.GoneCards->model()->index(0, 2).data().toString(), QStringLiteral("removed"));

        // The filter narrows both lists as one types; a holder chosen stays chosen.
        holders->selectRow(1);
        // "LI" keeps holder 8 whatever the letter case and drops the gone card, and the write
        // request carries number 8.
        QTest::keyClicks(sample.window.Filter, QStringLiteral("LI"));
        QCOMPARE(holders->model()->rowCount(), 1);
        QCOMPARE(sample.window.GoneCards->model()->rowCount(), 0);
        QVERIFY(sample.window.WriteCard->isEnabled());
        QSignalSpy asked(&sample.window, &StaleCardsWindow::writeCardRequested);
        sample.window.WriteCard->click();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toLongLong(), 8);
        // "LIx" matches nothing, which empties the holders and disables the write button.
        QTest::keyClicks(sample.window.Filter, QStringLiteral("x"));
        QCOMPARE(holders->model()->rowCount(), 0);
        QVERIFY(!sample.window.WriteCard->isEnabled());

        // A gone card whose number nobody has cannot make a user current.
        sample.window.Filter->clear();
        // Card 9 has no user, so neither action can be taken for it.
        sample.window.GoneCards->selectRow(0);
        QVERIFY(!sample.window.MakeUserCurrent->isEnabled());
        QVERIFY(!sample.window.WriteCard->isEnabled());
    }

    void exportAndPdf()
    {
        Sample sample;
        sample.writeCards();
        sample.window.show();
        const QString csvPath = sample.tables.path(QStringLiteral("out.csv"));
        // The export must hold a reader row, both rewrite rows and the gone row.
        sample.window.exportTo(csvPath);
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray text = csv.readAll();
        for (const QByteArray &part : {QByteArray(",reader,3,,Gate,"), QByteArray(",rewrite,7,Nowak,"),
                                       QByteArray(",rewrite,8,Lis,"), QByteArray(",gone,9,Gone,")})
            QVERIFY2(text.contains(part), part.constData());

        const QString pdfPath = sample.tables.path(QStringLiteral("out.pdf"));
        sample.window.savePdf(pdfPath);
        QFile pdf(pdfPath);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF-1."));
        const QString html = sample.window.reportHtml();
        // The report carries its heading, today's date, the count line for Gate, and the holder
        // table cell naming it.
        for (const QString &part :
             {QStringLiteral("<h1>Cards to rewrite</h1>"),
              QStringLiteral("Date: ") + QDate::currentDate().toString(Qt::ISODate),
              QStringLiteral("<li>reader 3 Gate: 1 card opens it that the tables deny</li>"),
              QStringLiteral("<td>3 Gate</td>")})
            QVERIFY2(html.contains(part), qPrintable(part));
    }
};

QTEST_MAIN(TestStaleCardsWindow)
#include "TestStaleCardsWindow.moc"
