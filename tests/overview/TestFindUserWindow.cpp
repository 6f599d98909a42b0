// The "Find user" window: typing narrows the list, Enter or a double click chooses the user, and in
// the main window the chosen user becomes current on the Users page.
#include "app/MainWindowFixture.h"
#include "app/ToolsMenu.h"
#include "common/TestSupport.h"
#include "overview/FindUserWindow.h"
#include "platform/dbase/Table.h"
#include "records/PagesFixture.h"
#include "records/UsersPage.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Adds a user through putUser, which takes only surname and group. It then moves to the last
// record, taken to be that new user, and stores the first name in NAME.
void putNamedUser(Table &users, int number, const QString &surname, const QString &name, const QString &group)
{
    putUser(users, number, surname, group);
    users.last();
    users.edit();
    users.fieldByName(QStringLiteral("NAME")).setAsString(name);
    users.post();
}

// Numbers 1, 3, 4 and 5 with no 2, two users named Nowak, three in Staff and a surname with Polish
// letters; the tests below count on exactly this set.
void putSampleUsers(Table &users)
{
    putNamedUser(users, 1, QStringLiteral("Łódź"), QStringLiteral("Jan"), QStringLiteral("Staff"));
    putNamedUser(users, 3, QStringLiteral("Nowak"), QStringLiteral("Adam"), QStringLiteral("Guests"));
    putNamedUser(users, 4, QStringLiteral("Kowalski"), QStringLiteral("Anna"), QStringLiteral("Staff"));
    putNamedUser(users, 5, QStringLiteral("Nowak"), QStringLiteral("Ewa"), QStringLiteral("Staff"));
}

// Reads column 0 of every row in the list model as a user number, in the order shown.
QList<qint64> listedNumbers(const FindUserWindow &window)
{
    QList<qint64> numbers;
    const QAbstractItemModel *model = window.UserList->model();
    for (int row = 0; row < model->rowCount(); ++row)
        numbers.append(model->index(row, 0).data().toLongLong());
    return numbers;
}

// Aims at the centre of the row's cell in column 1. The single click first makes that row current,
// then the double click chooses it.
void doubleClickRow(QTableView *view, int row)
{
    const QRect cell = view->visualRect(view->model()->index(row, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class TestFindUserWindow : public QObject {
    Q_OBJECT
private slots:
    void typingNarrowsTheList()
    {
        ProgramTables tables;
        putSampleUsers(*tables.users);
        FindUserWindow window(*tables.users);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Find user"));
        QCOMPARE(listedNumbers(window), (QList<qint64>{1, 3, 4, 5}));

        // Matching ignores letter case: "NOW" keeps the two Nowaks, and the label counts found
        // users against all users.
        QTest::keyClicks(window.SearchText, QStringLiteral("NOW"));
        QCOMPARE(listedNumbers(window), (QList<qint64>{3, 5}));
        QCOMPARE(window.FoundCount->text(), QStringLiteral("2 of 4 users"));
        // Backspace leaves "NO", which still matches only the Nowaks.
        QTest::keyClick(window.SearchText, Qt::Key_Backspace);
        QCOMPARE(listedNumbers(window), (QList<qint64>{3, 5}));
        QTest::keyClick(window.SearchText, Qt::Key_Backspace);
        QCOMPARE(listedNumbers(window), (QList<qint64>{1, 3, 4, 5})); // "n": Jan, Nowak, Anna, Nowak
        // Typed after "n", this gives "na", which only Anna's first name contains, so first names
        // are searched too.
        QTest::keyClicks(window.SearchText, QStringLiteral("na"));
        QCOMPARE(listedNumbers(window), (QList<qint64>{4})); // Anna
        // Plain "lodz" finds Łódź, so letters with marks match their plain forms.
        window.SearchText->setText(QStringLiteral("lodz"));
        QCOMPARE(listedNumbers(window), (QList<qint64>{1}));
        window.SearchText->setText(QStringLiteral("nobody"));
        QCOMPARE(listedNumbers(window), QList<qint64>{});
        // With no row listed nothing is selected, and selectedNumber gives -1.
        QCOMPARE(window.selectedNumber(), -1);
    }

    void choosingEmitsTheUsersNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("how");
        QTest::addColumn<qint64>("number");
        // With "nowak" the list is users 3 then 5, so Enter takes 3 and Down moves no further than
        // 5.
        QTest::newRow("Enter takes the first match") << "nowak"
                                                     << "enter" << qint64(3);
        QTest::newRow("Down then Enter takes the next") << "nowak"
                                                        << "down enter" << qint64(5);
        QTest::newRow("Down past the end stays on the last") << "nowak"
                                                             << "down down down enter" << qint64(5);
        // "staff" matches the group and lists users 1, 4 and 5, so the second row, reached by
        // Down, Down, Up or by clicking, is user 4.
        QTest::newRow("Down then Up") << "staff"
                                      << "down down up enter" << qint64(4);
        QTest::newRow("double click on a row") << "staff"
                                               << "double click second" << qint64(4);
    }
    void choosingEmitsTheUsersNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, how);
        QFETCH(qint64, number);
        ProgramTables tables;
        putSampleUsers(*tables.users);
        FindUserWindow window(*tables.users);
        window.show();
        QSignalSpy chosen(&window, &FindUserWindow::userChosen);

        QTest::keyClicks(window.SearchText, text);
        if (how == QStringLiteral("double click second")) {
            doubleClickRow(window.UserList, 1);
        } else {
            // Each word of how is one key pressed in the search box; any word other than down or
            // up is Return.
            for (const QString &key : how.split(QLatin1Char(' '))) {
                const Qt::Key code = key == QStringLiteral("down") ? Qt::Key_Down
                                     : key == QStringLiteral("up") ? Qt::Key_Up
                                                                   : Qt::Key_Return;
                QTest::keyClick(window.SearchText, code);
            }
        }
        // Exactly one choice is emitted, and its first argument is the user's number.
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toLongLong(), number);
    }

    void enterWithNothingFoundChoosesNobody()
    {
        ProgramTables tables;
        putSampleUsers(*tables.users);
        FindUserWindow window(*tables.users);
        window.show();
        QSignalSpy chosen(&window, &FindUserWindow::userChosen);
        QTest::keyClicks(window.SearchText, QStringLiteral("zzz"));
        QTest::keyClick(window.SearchText, Qt::Key_Return);
        // Return with an empty list emits nothing.
        QCOMPARE(chosen.size(), 0);
    }

    void showingAgainReadsTheTableAgain()
    {
        ProgramTables tables;
        putSampleUsers(*tables.users);
        FindUserWindow window(*tables.users);
        window.show();
        QTest::keyClicks(window.SearchText, QStringLiteral("nowak"));
        // While the window is hidden, user 6 is added and the first record, user 1, is renamed to
        // Nowak-Łódź.
        window.hide();
        putNamedUser(*tables.users, 6, QStringLiteral("Nowakowska"), QStringLiteral("Ola"),
                     QStringLiteral("Staff"));
        tables.users->first();
        tables.users->edit();
        tables.users->fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Nowak-Łódź"));
        tables.users->post();

        window.show();
        // On showing, the table is read again, and the kept search text "nowak" now also finds
        // users 1 and 6.
        QCOMPARE(listedNumbers(window), (QList<qint64>{1, 3, 5, 6})); // the text stays

        // Coming back to the open window after the register changed reads it again.
        putNamedUser(*tables.users, 7, QStringLiteral("Nowacka"), QStringLiteral("Iga"),
                     QStringLiteral("Staff"));
        // Sending WindowActivate straight to the window is how the test brings it back to the
        // front.
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&window, &activation);
        // User 7 is Nowacka, which "nowak" does not match, so the list is unchanged. The search
        // for "nowac" below shows that user 7 was read in.
        QCOMPARE(listedNumbers(window), (QList<qint64>{1, 3, 5, 6}));
        window.SearchText->setText(QStringLiteral("nowac"));
        QCOMPARE(listedNumbers(window), (QList<qint64>{7}));
    }

    // Through the main window: "Tools" > "Find user...", then the chosen user is current on the
    // Users page and the groups table stands on that user's group, which "Program" writes.
    void chosenUserBecomesCurrentInTheMainWindow()
    {
        // The two tables are filled inside a block, so these Table objects are gone before the
        // main window is created over the same files.
        MainWindowFixture fixture;
        {
            Table users(QDir(fixture.tables.path()).filePath(QStringLiteral("osoby.dbf")));
            Table groups(QDir(fixture.tables.path()).filePath(QStringLiteral("grupa.dbf")));
            users.open();
            groups.open();
            putSampleUsers(users);
            putGroup(groups, 1, QStringLiteral("Staff"), {1, 2});
            putGroup(groups, 2, QStringLiteral("Guests"), {3});
        }
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        form.show();
        QTest::keyClicks(form.Edit5, QStringLiteral("U"));
        QTest::keyClick(form.Edit5, Qt::Key_Return);
        form.Zakladka->setCurrentIndex(1);

        // The menu entry is looked up by its object name, not its caption.
        auto *findUser = form.tools->menu()->findChild<QAction *>(QStringLiteral("FindUser"));
        QVERIFY(findUser);
        QCOMPARE(shownCaption(findUser->text()), QStringLiteral("Find user..."));
        QVERIFY(findUser->isEnabled());
        findUser->trigger();
        auto *window = form.findChild<FindUserWindow *>(QStringLiteral("FindUserWindow"));
        QVERIFY(window);
        QVERIFY(window->isVisible());

        QTest::keyClicks(window->SearchText, QStringLiteral("now"));
        // Among the two Nowaks, Down moves to the second match: user 5, Ewa of Staff.
        QTest::keyClick(window->SearchText, Qt::Key_Down);
        QTest::keyClick(window->SearchText, Qt::Key_Return);
        // Choosing moves Table1 to user 5, brings the Users page forward and puts Table3 on the
        // user's group.
        QCOMPARE(form.Table1->fieldByName(QStringLiteral("NUMBER")).asInteger(), 5);
        QCOMPARE(form.Zakladka->currentWidget(), form.usersPage);
        QCOMPARE(form.Table3->fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Staff"));

        // A second choice from the still open window moves both tables again, to Adam Nowak, user
        // 3, of Guests.
        window->SearchText->setText(QStringLiteral("adam"));
        QTest::keyClick(window->SearchText, Qt::Key_Return);
        QCOMPARE(form.Table1->fieldByName(QStringLiteral("NUMBER")).asInteger(), 3);
        QCOMPARE(form.Table3->fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Guests"));
        // No message box appeared along the way.
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TestFindUserWindow)
#include "TestFindUserWindow.moc"
