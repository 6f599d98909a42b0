// "Tools" > "Card register...": opens the register's window beside the main window, which finds a
// holder's INDEX in the users table and makes a chosen holder the current user.
#include "MainWindowFixture.h"
#include "app/ToolsMenu.h"
#include "common/TestSupport.h"
#include "platform/dbase/Table.h"
#include "register/CardRegister.h"
#include "register/CardRegisterModel.h"
#include "register/CardRegisterWindow.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QTest>

class TestRegisterTools : public QObject {
    Q_OBJECT

private slots:
    void opensTheRegisterOverTheUsersTable();
};

void TestRegisterTools::opensTheRegisterOverTheUsersTable()
{
    MainWindowFixture fixture;
    CardRegister cards(fixture.tables.path());
    CardRecord card;
    card.when = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
    card.systemCode = 1;
    card.cardNumber = card.holderNumber = 5;
    card.surname = QStringLiteral("Nowak");
    cards.append(card);
    TForm1 &form = fixture.create();
    for (const int number : {4, 5}) {
        form.Table1->insert();
        form.Table1->fieldByName(QStringLiteral("NUMBER")).setAsInteger(number);
        form.Table1->fieldByName(QStringLiteral("INDEX")).setAsInteger(1);
        form.Table1->post();
    }
    form.Table1->first();

    QCOMPARE(shownCaption(form.tools->CardRegister1->text()), QStringLiteral("Card register..."));
    QCOMPARE(form.tools->menu()->actions().first(), form.tools->CardRegister1);
    form.tools->CardRegister1->trigger();
    CardRegisterWindow *window = form.tools->cardRegisterWindow();
    QVERIFY(window && window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->model()->rowCount(), 1);

    // The user's INDEX comes from the users table: card 0 replaced, card 1 never written.
    window->findChild<QTableView *>(QStringLiteral("CardList"))->selectRow(0);
    auto *outThere = window->findChild<QListWidget *>(QStringLiteral("CardsOutThere"));
    QCOMPARE(outThere->count(), 2);
    QCOMPARE(outThere->item(0)->text(), QStringLiteral("Index 0: replaced by duplicate 1"));

    // A card written while the window is open shows at once.
    card.index = 1;
    cards.append(card);
    form.tools->reloadCardRegisterWindow();
    QCOMPARE(window->model()->rowCount(), 2);

    MessageRecorder messages;
    emit window->userChosen(5);
    QCOMPARE(form.Table1->fieldByName(QStringLiteral("NUMBER")).asInteger(), 5);
    QCOMPARE(messages.boxes.size(), 0);
    emit window->userChosen(99);
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes[0].text,
             QStringLiteral("No user has this card's number: the user was removed or renumbered."));
}

QTEST_MAIN(TestRegisterTools)
#include "TestRegisterTools.moc"
