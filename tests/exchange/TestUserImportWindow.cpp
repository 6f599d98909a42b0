// The "Import users" window: the preview grid with its errors highlighted, "Import" only for a file
// without errors, and an import that stores the pending edit, lets the backup run, then appends.
#include "common/TestSupport.h"
#include "exchange/ImportPreviewModel.h"
#include "exchange/ImportWindow.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "platform/dbase/TableFixture.h"
#include "platform/dbcontrols/DBGrid.h"
#include "platform/dbcontrols/DataSource.h"
#include "platform/dbcontrols/TableModel.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// A table folder whose groups table holds one group, "Staff", and whose users table holds one user
// added through addUser with 1 and "First". Fields initialize in declaration order, so folder must
// stay above groups and users, which are built from its paths.
struct Tables {
    TableFolder folder;
    Table groups{folder.groups()};
    Table users{folder.users()};

    Tables()
    {
        groups.open();
        groups.insert();
        groups.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Staff"));
        groups.post();
        users.open();
        addUser(users, {1, QStringLiteral("First")});
    }

    // Previews the CSV against the current users table and the group names read from groups, so
    // "Staff" is a known group and any other name, such as "Nobody", is not.
    exchange::ImportPreview preview(const QByteArray &csv)
    {
        return exchange::previewUserImport(csv, users, exchange::groupNames(groups));
    }
};

QString cell(const QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// A row counts as highlighted when its Surname cell has any background at all; the colour itself
// is not checked.
bool highlighted(const QTableView *grid, int row)
{
    return grid->model()->index(row, ImportPreviewModel::Surname).data(Qt::BackgroundRole).isValid();
}

} // namespace

class TestUserImportWindow : public QObject {
    Q_OBJECT

private slots:
    void showsEveryRowAndErrorAndRefusesToImport();
    void importStoresEditThenBacksUpThenAppends();
    void failedBackupStopsTheImport();
};

void TestUserImportWindow::showsEveryRowAndErrorAndRefusesToImport()
{
    Tables tables;
    ImportWindow window(
        tables.users,
        tables.preview("SURNAME;NAME;GROUP;Phone\nNowak;Anna;Staff;1\n\"Lis\";\"two\r\nlines\";Nobody;2\n"
                       "Kot;Ewa;Staff;3\n\"open;x"),
        QStringLiteral("/tmp/staff.csv"));
    const QTableView *grid = window.Grid;
    QCOMPARE(grid->model()->rowCount(), 4);
    QCOMPARE(cell(grid, 0, ImportPreviewModel::Line), QStringLiteral("2"));
    // The table already holds one user, and Nowak's proposed Number is 2.
    QCOMPARE(cell(grid, 0, ImportPreviewModel::Number), QStringLiteral("2"));
    QCOMPARE(cell(grid, 1, ImportPreviewModel::Name), QStringLiteral("two ¶ lines"));
    QCOMPARE(cell(grid, 1, ImportPreviewModel::Errors),
             QStringLiteral("NAME holds a line break. No group is named \"Nobody\"."));
    QCOMPARE(cell(grid, 2, ImportPreviewModel::Line), QStringLiteral("5"));
    QCOMPARE(cell(grid, 3, ImportPreviewModel::Line), QStringLiteral("6")); // the file's own error
    // The unreadable tail gives a row with no surname, only its line and its error.
    QCOMPARE(cell(grid, 3, ImportPreviewModel::Surname), QString());
    QCOMPARE(cell(grid, 3, ImportPreviewModel::Errors),
             QStringLiteral("A field that opens with a double quote is never closed."));
    // Only Lis, with two errors, and the unclosed-quote row are highlighted; Nowak and Kot carry
    // no error.
    QCOMPARE(
        QList<bool>({highlighted(grid, 0), highlighted(grid, 1), highlighted(grid, 2), highlighted(grid, 3)}),
        QList<bool>({false, true, false, true}));
    // "3 users" counts Nowak, Lis and Kot. "3 errors" are Lis's line break and unknown group plus
    // the unclosed quote. Phone is named as a column left out.
    QCOMPARE(
        window.Summary->text(),
        QStringLiteral("staff.csv: 3 users, 3 errors (UTF-8, fields separated by \";\"); columns left out: "
                       "Phone.\nNothing is imported while an error remains: correct the file and open it "
                       "again."));
    QVERIFY(!window.ImportButton->isEnabled());
    // Calling the handler directly, past the disabled button, still appends nothing: the table
    // keeps its one user.
    window.ImportClick();
    QCOMPARE(tables.users.recordCount(), 1);
}

void TestUserImportWindow::importStoresEditThenBacksUpThenAppends()
{
    Tables tables;
    // A grid over the same users table, to check that imported rows appear in an already open
    // view.
    DataSource source(tables.users);
    DBGrid users(source, {{QStringLiteral("NUMBER"), 80}, {QStringLiteral("SURNAME"), 180}});
    const TableModel &grid = *users.tableModel();
    ImportWindow window(tables.users, tables.preview("SURNAME,NAME,GROUP\nNowak,Anna,Staff\nLis,Jan,Staff\n"),
                        QStringLiteral("staff.csv"));
    QVERIFY(window.ImportButton->isEnabled());
    // An unposted edit of the first user, which the import must store before the backup hook runs.
    tables.users.first();
    tables.users.edit();
    tables.users.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Typed"));
    QStringList backedUp;
    // The hook records the table as backup time sees it: still 1 user, state 1, and "Typed"
    // already stored at (1, 2). So the edit was stored and nothing was appended yet.
    window.beforeStore = [&] {
        backedUp << QStringLiteral("%1 users, state %2, stored %3")
                        .arg(tables.users.recordCount())
                        .arg(int(tables.users.state()))
                        .arg(tables.users.storedValueAt(1, 2).toString());
        return QStringLiteral("The users as they were before are in\nbackups/auto.tar");
    };
    MessageRecorder messages;
    QTest::mouseClick(window.ImportButton, Qt::LeftButton);
    QCOMPARE(backedUp, QStringList{QStringLiteral("1 users, state 1, stored Typed")});
    QCOMPARE(window.importedCount(), 2);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(messages.boxes.size(), 1);
    // The text the hook returns follows the count message after a line break.
    QCOMPARE(messages.boxes[0].text,
             QStringLiteral("2 users were imported.\nThe users as they were before are in\nbackups/auto.tar"));
    QCOMPARE(messages.boxes[0].caption, QStringLiteral("Import users"));
    QCOMPARE(grid.rowCount(), 3); // the open table's grid shows them at once
    QCOMPARE(grid.index(2, 1).data().toString(), QStringLiteral("Lis"));
    // Lis, the second imported row, lands in grid row 2 with number 3.
    QCOMPARE(grid.index(2, 0).data().toString(), QStringLiteral("3"));
}

void TestUserImportWindow::failedBackupStopsTheImport()
{
    Tables tables;
    // The file's bytes before the click, compared afterwards to show the failed import wrote
    // nothing.
    const QByteArray before = fileBytes(tables.folder.users());
    ImportWindow window(tables.users, tables.preview("SURNAME,NAME,GROUP\nNowak,Anna,Staff\n"),
                        QStringLiteral("staff.csv"));
    // The hook throws a PlatformError; its message becomes the only box shown, and the table and
    // its file stay as they were.
    window.beforeStore = []() -> QString {
        throw PlatformError(QStringLiteral("Cannot write backups/x.tar: disk full."));
    };
    MessageRecorder messages;
    QTest::mouseClick(window.ImportButton, Qt::LeftButton);
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes[0].text, QStringLiteral("Cannot write backups/x.tar: disk full."));
    QCOMPARE(tables.users.recordCount(), 1);
    QCOMPARE(fileBytes(tables.folder.users()), before);
    QVERIFY(window.ImportButton->isEnabled()); // the operator may try again
}

QTEST_MAIN(TestUserImportWindow)
#include "TestUserImportWindow.moc"
