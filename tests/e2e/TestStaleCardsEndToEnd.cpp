// "Cards to rewrite" in the whole program against the simulated programmer and its door readers:
// cards written, a reader taken out of the group's rights, the holders listed with that reader, each
// card written again from the window until the list is empty; a write that found no card keeps its
// holder listed; a removed user's card listed among the cards of people who are gone.
#include "ProgramUnderTest.h"
#include "app/TForm1.h"
#include "overview/RightsOverviewWindow.h"
#include "platform/dbase/Table.h"
#include "records/ReadersPage.h"
#include "stale/StaleCardsWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {

QString cell(QTableView *view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

int selectedRow(QTableView *view)
{
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

} // namespace

class TestStaleCardsEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void rewriteTheListDown()
    {
        ProgramUnderTest program;
        QVERIFY(program.started());
        program.logInAndConnect(QStringLiteral("A"));
        program.writeSystemCode(QStringLiteral("4242"));
        program.addReadersUpTo(20);
        for (int reader : {10, 20}) {
            program.selectReader(reader);
            program.saveReaderCard(program.form1().readersPage->RadioButton3);
            QVERIFY(program.present(reader).startsWith(QStringLiteral("configured S=4242")));
        }
        program.addGroupWithRights({10, 20});
        for (const char *surname : {"Kowal", "Nowak", "Lis"})
            program.addUser(QString::fromLatin1(surname));
        program.selectUserRow(0);
        for (const char *image : {"kowal.img", "nowak.img", "lis.img"}) {
            program.program(false); // "Program" moves on to the next user
            QCOMPARE(program.saveCard(QString::fromLatin1(image)), QStringLiteral("ok save"));
        }
        program.takeMessages();

        QAction *item = program.form1().findChild<QAction *>(QStringLiteral("CardsToRewrite"));
        QVERIFY(item);
        item->trigger();
        auto *window = program.form1().findChild<StaleCardsWindow *>(QStringLiteral("StaleCardsWindow"));
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->Holders->model()->rowCount(), 0);
        QCOMPARE(window->Counts->text(),
                 QStringLiteral("No card out there opens a reader that the tables deny."));

        // Reader 20 taken out of the group: each card still opens it.
        program.toggleGroupRight(20);
        QCOMPARE(program.loadCard(QStringLiteral("nowak.img")), QStringLiteral("ok load"));
        QCOMPARE(program.present(20), QStringLiteral("granted"));
        window->reload();
        QTableView *holders = window->Holders;
        QCOMPARE(holders->model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(cell(holders, row, 0), QString::number(row + 1));
            QVERIFY2(cell(holders, row, 5).startsWith(QStringLiteral("20 ")),
                     qPrintable(cell(holders, row, 5)));
            QCOMPARE(cell(holders, row, 6), QString());
        }
        QVERIFY2(
            window->Counts->text().startsWith(QStringLiteral("reader 20 ")) &&
                window->Counts->text().endsWith(QStringLiteral(": 3 cards open it that the tables deny")),
            qPrintable(window->Counts->text()));
        // The rights overview by the cards out there counts the three cards at the group's reader 20.
        QAction *overviewItem = program.form1().findChild<QAction *>(QStringLiteral("RightsOverview"));
        QVERIFY(overviewItem);
        overviewItem->trigger();
        auto *overview =
            program.form1().findChild<RightsOverviewWindow *>(QStringLiteral("RightsOverviewWindow"));
        QVERIFY(overview);
        overview->View->setCurrentIndex(1);
        QCOMPARE(overview->RightsGrid->model()->index(0, 19).data().toInt(), 3);
        QVERIFY(!overview->RightsGrid->model()->index(0, 9).data().isValid());
        overview->close();

        QTest::keyClicks(window->Filter, QStringLiteral("NOWA"));
        QCOMPARE(holders->model()->rowCount(), 1);
        QCOMPARE(cell(holders, 0, 1), QStringLiteral("Nowak"));
        window->Filter->clear();
        QCOMPARE(holders->model()->rowCount(), 3);

        // Nothing is written until the button is pressed for a holder.
        QVERIFY(!window->WriteCard->isEnabled());
        holders->selectRow(0);
        QVERIFY(window->WriteCard->isEnabled());

        // A write that finds no card afterwards does not count: the holder stays, still selected.
        program.state.VerifyCards = true;
        QCOMPARE(program.sim.command(QStringLiteral("none")), QStringLiteral("ok none"));
        window->WriteCard->click();
        QCOMPARE(program.takeMessages().size(), 1);
        QCOMPARE(holders->model()->rowCount(), 3);
        QCOMPARE(cell(holders, selectedRow(holders), 0), QStringLiteral("1"));

        // Each card written again leaves the list; the next holder is selected.
        const char *images[] = {"kowal.img", "nowak.img", "lis.img"};
        for (int written = 0; written < 3; ++written) {
            QCOMPARE(program.loadCard(QString::fromLatin1(images[written])), QStringLiteral("ok load"));
            QCOMPARE(cell(holders, selectedRow(holders), 0), QString::number(written + 1));
            window->WriteCard->click();
            QVERIFY(program.takeMessages().isEmpty());
            QCOMPARE(program.present(20), QStringLiteral("denied no-right"));
            QCOMPARE(program.present(10), QStringLiteral("granted"));
            QCOMPARE(holders->model()->rowCount(), 2 - written);
            if (written < 2)
                QCOMPARE(cell(holders, selectedRow(holders), 0), QString::number(written + 2));
        }
        QCOMPARE(window->Counts->text(),
                 QStringLiteral("No card out there opens a reader that the tables deny."));

        // A removed user's card is out there with nobody answerable for it.
        Table &users = *program.form1().Table1;
        QVERIFY(users.locate(QStringLiteral("NUMBER"), 3));
        users.deleteRecord();
        window->reload();
        QCOMPARE(window->GoneCards->model()->rowCount(), 1);
        QCOMPARE(cell(window->GoneCards, 0, 0), QStringLiteral("3"));
        QCOMPARE(cell(window->GoneCards, 0, 2), QStringLiteral("removed"));
        QVERIFY2(cell(window->GoneCards, 0, 4).startsWith(QStringLiteral("10 ")),
                 qPrintable(cell(window->GoneCards, 0, 4)));
        QVERIFY(!cell(window->GoneCards, 0, 4).contains(QStringLiteral("20 ")));
    }
};

QTEST_MAIN(TestStaleCardsEndToEnd)
#include "TestStaleCardsEndToEnd.moc"
