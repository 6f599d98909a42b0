/*
 * Drives a GroupsPage over the three temporary program tables and checks both its widgets and what
 * reaches the files. Edit (SpeedButton5) and Confirm (SpeedButton6) switch the page between an
 * editable and a locked state. Button1 adds a group, Button10 removes the current one and marks
 * users left without a group, and Button13 and Button14 set all 96 rights on or off. Each test
 * fills tables with the put helpers, usually positions the groups table before building the page,
 * clicks, then compares table state, readBack of the files and any boxes a MessageRecorder caught.
 */
#include "PagesFixture.h"
#include "ScreenReaderChecks.h"
#include "common/TestSupport.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/TableCreator.h"
#include "platform/dbcontrols/DBCheckBox.h"
#include "platform/dbcontrols/DBEdit.h"
#include "platform/dbcontrols/DBGrid.h"
#include "platform/dbcontrols/DBMemo.h"
#include "platform/dbcontrols/TableModel.h"
#include "records/GroupsPage.h"
#include "records/TableSchemas.h"
#include "records/UsersPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

namespace {
// Reads the colour name the page keeps in the "systemColour" property, so the test checks which
// named colour was chosen rather than the drawn pixels.
QString colourOf(const QWidget *control)
{
    return control->property("systemColour").toString();
}

QString currentText(Table &table, const QString &field)
{
    return table.fieldByName(field).asString();
}

// Rights of the current group, P1..P96.
QList<bool> rightsOf(Table &groups)
{
    QList<bool> rights;
    for (int n = 1; n <= 96; ++n)
        rights.append(groups.fieldByName(QStringLiteral("p%1").arg(n)).asBoolean());
    return rights;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<bool> allRights(bool value)
{
    // Ninety-six copies of value, the shape rightsOf returns for comparison.
    return QList<bool>(96, value);
}
} // namespace

class TestGroupsPage : public QObject {
    Q_OBJECT
private slots:
    void startsWithTypableNameAndLockedRights();
    void editAndConfirmSwitchControls();
    void nameKeepsTypedBlanksAndNoteTakesNoTab();
    void addNumbersOneAboveLargest_data();
    void addNumbersOneAboveLargest();
    void addThatCannotBeStoredLeavesNoGroup();
    void removeMarksUsersOfRemovedGroup();
    void removeOnEmptyGroupsMarksEveryUser();
    void removeWaitsForItsBackupAndStopsWhenItFails();
    void fullAndNoAccess();
    void fullAccessOnEmptyTableMakesNamelessGroup();
    void fullAccessOnTooFewFieldsSetsNoRight();
    void readerHintsNameTheReaders();
    void boxesStandInEightColumnsOfTwelve();
    void editAndConfirmActionsClick();
};

void TestGroupsPage::startsWithTypableNameAndLockedRights()
{
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("Office"), {2});
    tables.groups->first();
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // The page opens in the Confirm state: SpeedButton6 checked and the add, remove, full and no
    // access buttons disabled.
    QVERIFY(page.SpeedButton6->isChecked());
    for (QPushButton *button : {page.Button1, page.Button10, page.Button13, page.Button14})
        QVERIFY(!button->isEnabled());
    // clInactiveBorder is the read-only look; Edit turns both controls to clWindow.
    QCOMPARE(colourOf(page.DBEdit6), QStringLiteral("clInactiveBorder"));
    QCOMPARE(colourOf(page.DBMemo2), QStringLiteral("clInactiveBorder"));
    QVERIFY(page.box(2)->isChecked());

    // The boxes cannot be changed before "Edit"...
    QTest::mouseClick(page.box(1), Qt::LeftButton);
    QVERIFY(!page.box(1)->isChecked());
    // Browse shows that the refused click did not even start an edit of the record.
    QCOMPARE(tables.groups->state(), Table::State::Browse);
    // ...while the name takes typing at once.
    page.DBEdit6->setFocus();
    // end(false) places the cursor after "Office" without selecting, so " A" is appended, giving
    // "Office A".
    page.DBEdit6->end(false);
    QTest::keyClicks(page.DBEdit6, QStringLiteral(" A"));
    // Read from the table's field, not the edit, so the typed text has already reached the current
    // record.
    QCOMPARE(currentText(*tables.groups, QStringLiteral("NAME")), QStringLiteral("Office A"));
}

void TestGroupsPage::editAndConfirmSwitchControls()
{
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("Office"));
    putGroup(*tables.groups, 2, QStringLiteral("Store"));
    tables.groups->first();
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    page.SpeedButton5->click();
    QVERIFY(page.SpeedButton5->isChecked());
    for (QPushButton *button : {page.Button1, page.Button10, page.Button13, page.Button14})
        QVERIFY(button->isEnabled());
    QCOMPARE(colourOf(page.DBEdit6), QStringLiteral("clWindow"));
    QCOMPARE(colourOf(page.DBMemo2), QStringLiteral("clWindow"));

    // A click on an editable box toggles the right and puts the group into edit state.
    QTest::mouseClick(page.box(5), Qt::LeftButton);
    QVERIFY(page.box(5)->isChecked());
    QCOMPARE(tables.groups->state(), Table::State::Edit);
    // The file still says False: the toggle changed only the record being edited, which is not yet
    // posted.
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("grupa.dbf")), QStringLiteral("P5")).first(),
             QStringLiteral("False"));

    // Confirm posts the record, writing True for P5 to the file and returning the table to Browse.
    page.SpeedButton6->click();
    QCOMPARE(tables.groups->state(), Table::State::Browse);
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("grupa.dbf")), QStringLiteral("P5")).first(),
             QStringLiteral("True"));
    QVERIFY(page.DBEdit6->isReadOnly());
    QVERIFY(page.DBMemo2->isReadOnly());
    QVERIFY(page.box(5)->isReadOnly());
    QCOMPARE(colourOf(page.DBEdit6), QStringLiteral("clInactiveBorder"));

    // After "Confirm" the note takes no typing.
    QTest::keyClicks(page.DBMemo2, QStringLiteral("x"));
    // Read from the record, so the refused typing did not change the field either.
    QCOMPARE(currentText(*tables.groups, QStringLiteral("NOTES")), QString());

    // The boxes follow the grid.
    clickRow(page.DBGrid2, 1);
    QCOMPARE(page.DBEdit6->text(), QStringLiteral("Store"));
    QVERIFY(!page.box(5)->isChecked());
}

void TestGroupsPage::nameKeepsTypedBlanksAndNoteTakesNoTab()
{
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("Office"));
    tables.groups->first();
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    page.DBEdit6->setFocus();
    page.DBEdit6->selectAll();
    // selectAll and then typing replaces "Office" with "Van ", trailing blank included.
    QTest::keyClicks(page.DBEdit6, QStringLiteral("Van "));
    // The note writes into the same record: the name stays as typed and typing goes on after it.
    page.DBMemo2->setFocus();
    QTest::keyClicks(page.DBMemo2, QStringLiteral("Main"));
    // Moving focus to the note and typing there must not trim the trailing blank from the name.
    QCOMPARE(page.DBEdit6->text(), QStringLiteral("Van "));
    page.DBEdit6->setFocus();
    page.DBEdit6->end(false);
    QTest::keyClicks(page.DBEdit6, QStringLiteral("Dyke "));
    // Typing goes on after the kept blank, giving "Van Dyke ".
    QCOMPARE(page.DBEdit6->text(), QStringLiteral("Van Dyke "));

    // Tab leaves the note instead of going into it.
    page.DBMemo2->setFocus();
    QTest::keyClick(page.DBMemo2, Qt::Key_Tab);
    // No tab character was added to the note.
    QCOMPARE(page.DBMemo2->toPlainText(), QStringLiteral("Main"));
    QVERIFY(page.focusWidget() != page.DBMemo2);

    page.SpeedButton6->click(); // "Confirm" stores the group
    const QVariantMap onDisk = readBack(tables.path(QStringLiteral("grupa.dbf"))).first();
    // The stored name comes back as "Van Dyke", without the trailing blank the edit still showed.
    QCOMPARE(onDisk.value(QStringLiteral("NAME")).toString(), QStringLiteral("Van Dyke"));
    QCOMPARE(onDisk.value(QStringLiteral("NOTES")).toString(), QStringLiteral("Main"));
}

void TestGroupsPage::addNumbersOneAboveLargest_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("expected");
    // An empty table gives 1; otherwise the largest number plus one, whatever the order: {9, 3}
    // gives 10, not 4.
    QTest::newRow("empty table") << QList<int>{} << 1;
    QTest::newRow("1, 2, 5") << QList<int>{1, 2, 5} << 6;
    QTest::newRow("9, 3") << QList<int>{9, 3} << 10;
}

void TestGroupsPage::addNumbersOneAboveLargest()
{
    QFETCH(QList<int>, ids);
    QFETCH(int, expected);
    ProgramTables tables;
    for (int id : ids)
        putGroup(*tables.groups, id, QStringLiteral("G%1").arg(id), {1, 50, 96});
    tables.groups->first();
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    // Edit comes first because the add button is disabled in the locked state.
    page.SpeedButton5->click();

    page.Button1->click();

    // The new group is the current and last record: its position equals the record count.
    QCOMPARE(tables.groups->recNo(), tables.groups->recordCount());
    QCOMPARE(tables.groups->fieldByName(QStringLiteral("ID_GRUPY")).asInteger(), expected);
    // The default name is "Group " followed by the number, for example "Group 6" after 1, 2 and 5.
    QCOMPARE(currentText(*tables.groups, QStringLiteral("NAME")), QStringLiteral("Group %1").arg(expected));
    QCOMPARE(rightsOf(*tables.groups), allRights(false));
    QCOMPARE(page.DBEdit6->text(), QStringLiteral("Group %1").arg(expected));
    QVERIFY(!page.box(1)->isChecked());
    // Grid rows count from 0, so the last one is one less than the record count.
    QCOMPARE(page.DBGrid2->currentIndex().row(), tables.groups->recordCount() - 1);
    const QList<QVariantMap> onDisk = readBack(tables.path(QStringLiteral("grupa.dbf")));
    // The new group is already in the file, one record more than were put in.
    QCOMPARE(onDisk.size(), ids.size() + 1);
    QCOMPARE(onDisk.last().value(QStringLiteral("NAME")).toString(),
             QStringLiteral("Group %1").arg(expected));
    QCOMPARE(onDisk.last().value(QStringLiteral("P96")).toString(), QStringLiteral("False"));
    QCOMPARE(onDisk.last().value(QStringLiteral("NOTES")).toString(), QString());
}

void TestGroupsPage::addThatCannotBeStoredLeavesNoGroup()
{
    // The group number field holds six digits: the next number does not fit.
    ProgramTables tables;
    // 999999 is the largest six-digit number; the next one, 1000000, needs seven.
    putGroup(*tables.groups, 999999, QStringLiteral("Last"));
    tables.groups->first();
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    page.SpeedButton5->click();
    MessageRecorder messages;

    page.Button1->click();

    // The failure is reported in one critical box instead of escaping the click.
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes.first().icon, QMessageBox::Critical);
    // The half-made record does not remain: the table is back in Browse with its one record, the
    // grid shows one row, and "Last" is still current.
    QCOMPARE(tables.groups->state(), Table::State::Browse);
    QCOMPARE(tables.groups->recordCount(), 1);
    QCOMPARE(page.DBGrid2->model()->rowCount(), 1);
    QCOMPARE(currentText(*tables.groups, QStringLiteral("NAME")), QStringLiteral("Last"));
    QCOMPARE(readBack(tables.path(QStringLiteral("grupa.dbf"))).size(), 1);
}

void TestGroupsPage::removeMarksUsersOfRemovedGroup()
{
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("A"));
    putGroup(*tables.groups, 2, QStringLiteral("B"));
    putUser(*tables.users, 1, QStringLiteral("u1"), QStringLiteral("A"));
    putUser(*tables.users, 2, QStringLiteral("u2"), QStringLiteral("B"));
    putUser(*tables.users, 3, QStringLiteral("u3"), QStringLiteral("A"));
    putUser(*tables.users, 4, QStringLiteral("u4"), QStringLiteral("b")); // names no group
    putUser(*tables.users, 5, QStringLiteral("u5"), QStringLiteral("B"));
    tables.users->first();
    tables.groups->first();
    // The Users page is there, as in the window, with its group selector following the walk.
    UsersPage usersPage(*tables.users, *tables.groups);
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    page.show();
    page.SpeedButton5->click();
    // first() again after Edit, so group A is current when Remove is clicked.
    tables.groups->first();

    page.Button10->click();

    // Removing A marks u1 and u3, and also u4, whose "b" matches neither remaining group exactly;
    // only u2 and u5, naming B, keep their group.
    const QStringList expected{QStringLiteral("Lack of assignment!"), QStringLiteral("B"),
                               QStringLiteral("Lack of assignment!"), QStringLiteral("Lack of assignment!"),
                               QStringLiteral("B")};
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("GROUP")), expected);
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("grupa.dbf")), QStringLiteral("NAME")),
             QStringList{QStringLiteral("B")});
    QCOMPARE(tables.users->recNo(), 5); // the walk ends on the last user
    QCOMPARE(tables.users->state(), Table::State::Browse);
    QCOMPARE(currentText(*tables.groups, QStringLiteral("NAME")), QStringLiteral("B"));
    // The controls caught up with the walk once it ended.
    QCOMPARE(usersPage.DBEdit8->text(), QStringLiteral("u5"));
    // Row 0 of the users grid, u1, shows the mark, so the grid's model was refreshed after the
    // walk.
    QCOMPARE(usersPage.DBGrid1->tableModel()->text(0, 3), QStringLiteral("Lack of assignment!"));
    QCOMPARE(page.DBEdit6->text(), QStringLiteral("B"));
    // Only group B is left in the grid.
    QCOMPARE(page.DBGrid2->model()->rowCount(), 1);
}

void TestGroupsPage::removeWaitsForItsBackupAndStopsWhenItFails()
{
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("A"));
    putGroup(*tables.groups, 2, QStringLiteral("B"));
    putUser(*tables.users, 1, QStringLiteral("u1"), QStringLiteral("A"));
    putUser(*tables.users, 2, QStringLiteral("u2"), QStringLiteral("B"));
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    page.SpeedButton5->click();
    const QString users = tables.path(QStringLiteral("osoby.dbf"));
    const QString groups = tables.path(QStringLiteral("grupa.dbf"));
    // Byte copies of both files taken before any click, to show afterwards that the failed remove
    // left them untouched.
    const QByteArray usersBefore = fileBytes(users);
    const QByteArray groupsBefore = fileBytes(groups);

    // The hook sees the tables as they were; when it fails, nothing is removed or rewritten.
    QStringList seen;
    // The hook runs before the remove changes anything; throwing from it must end the remove
    // there.
    page.beforeManyChanges = [&] {
        seen = columnOnDisk(groups, QStringLiteral("NAME"));
        // The message has no full stop; the box shown adds one.
        throw PlatformError(QStringLiteral("Cannot write backups/auto.tar: No space left on device"));
    };
    tables.groups->first();
    {
        // Scoped to this block so only the box from the failing remove is counted.
        MessageRecorder messages;
        page.Button10->click();
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].text,
                 QStringLiteral("Cannot write backups/auto.tar: No space left on device."));
    }
    // The hook saw both A and B, so it ran before anything was removed from the file.
    QCOMPARE(seen, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(fileBytes(users), usersBefore);
    QCOMPARE(fileBytes(groups), groupsBefore);
    QCOMPARE(tables.groups->recordCount(), 2);

    int calls = 0;
    // A hook that succeeds is called once per remove, and the remove then goes ahead.
    page.beforeManyChanges = [&] { ++calls; };
    page.Button10->click();
    QCOMPARE(calls, 1);
    QCOMPARE(columnOnDisk(groups, QStringLiteral("NAME")), QStringList{QStringLiteral("B")});
}

void TestGroupsPage::removeOnEmptyGroupsMarksEveryUser()
{
    ProgramTables tables;
    putUser(*tables.users, 1, QStringLiteral("u1"), QStringLiteral("A"));
    // u2 has an empty group and u3 already holds the mark; with no groups at all, both end up
    // marked like u1.
    putUser(*tables.users, 2, QStringLiteral("u2"), QString());
    putUser(*tables.users, 3, QStringLiteral("u3"), QStringLiteral("Lack of assignment!"));
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    page.SpeedButton5->click();
    MessageRecorder messages;

    page.Button10->click();

    // No box is raised although the groups table held no group to remove.
    QVERIFY(messages.boxes.isEmpty());
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("GROUP")),
             QStringList(3, QStringLiteral("Lack of assignment!")));
}

void TestGroupsPage::fullAndNoAccess()
{
    ProgramTables tables;
    putGroup(*tables.groups, 7, QStringLiteral("Office"), {3});
    tables.groups->first();
    // The note is written straight through the table so the checks below can show that Full access
    // keeps it.
    tables.groups->edit();
    tables.groups->fieldByName(QStringLiteral("NOTES")).setAsString(QStringLiteral("front door"));
    tables.groups->post();
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    page.show();
    page.SpeedButton5->click();

    // Button13 sets all 96 rights of the current group.
    page.Button13->click();

    QCOMPARE(rightsOf(*tables.groups), allRights(true));
    for (int n = 1; n <= 96; ++n)
        QVERIFY2(page.box(n)->isChecked(), qPrintable(QString::number(n)));
    QList<QVariantMap> onDisk = readBack(tables.path(QStringLiteral("grupa.dbf")));
    // Number, name and note are read from the file to show that only the P fields changed.
    QCOMPARE(onDisk.first().value(QStringLiteral("ID_GRUPY")).toString(), QStringLiteral("7"));
    QCOMPARE(onDisk.first().value(QStringLiteral("NAME")).toString(), QStringLiteral("Office"));
    QCOMPARE(onDisk.first().value(QStringLiteral("NOTES")).toString(), QStringLiteral("front door"));
    QCOMPARE(onDisk.first().value(QStringLiteral("P1")).toString(), QStringLiteral("True"));
    QCOMPARE(onDisk.first().value(QStringLiteral("P96")).toString(), QStringLiteral("True"));

    // Button14 clears all 96 rights of the same group.
    page.Button14->click();

    QCOMPARE(rightsOf(*tables.groups), allRights(false));
    QVERIFY(!page.box(3)->isChecked());
    onDisk = readBack(tables.path(QStringLiteral("grupa.dbf")));
    // P3, the one right the group started with, is now False on disk, while the name is unchanged.
    QCOMPARE(onDisk.first().value(QStringLiteral("P3")).toString(), QStringLiteral("False"));
    QCOMPARE(onDisk.first().value(QStringLiteral("NAME")).toString(), QStringLiteral("Office"));
}

void TestGroupsPage::fullAccessOnEmptyTableMakesNamelessGroup()
{
    ProgramTables tables;
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    page.SpeedButton5->click();

    // With no record to change, Full access still stores one, leaving number and name empty.
    page.Button13->click();

    const QList<QVariantMap> onDisk = readBack(tables.path(QStringLiteral("grupa.dbf")));
    QCOMPARE(onDisk.size(), 1);
    QCOMPARE(onDisk.first().value(QStringLiteral("ID_GRUPY")).toString(), QString());
    QCOMPARE(onDisk.first().value(QStringLiteral("NAME")).toString(), QString());
    for (int n = 1; n <= 96; ++n)
        QCOMPARE(onDisk.first().value(QStringLiteral("P%1").arg(n)).toString(), QStringLiteral("True"));
}

void TestGroupsPage::fullAccessOnTooFewFieldsSetsNoRight()
{
    // A groups table without its number field: P96 stands at position 98, and there is no field 99.
    ProgramTables tables;
    QList<dbf::FieldDef> fields = schemas::groups().fields;
    // removeFirst drops the number field, so each right field stands one position earlier than in
    // the full schema.
    fields.removeFirst();
    const QString path = tables.dir.filePath(QStringLiteral("short/grupa.dbf"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    dbf::createTable(path, fields);
    Table groups(path);
    groups.open();
    groups.insert();
    groups.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Short"));
    groups.fieldByName(QStringLiteral("P1")).setAsBoolean(true);
    groups.post();
    GroupsPage page(groups, *tables.users, *tables.readers);
    page.SpeedButton5->click();
    MessageRecorder messages;

    page.Button13->click();

    // The missing field is reported in one critical box, and the table is left in Browse.
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(groups.state(), Table::State::Browse);
    QList<bool> expected = allRights(false);
    expected[0] = true;
    // Only P1, set before, stays true: expected[0] stands for P1, and no other right was set
    // before the failure.
    QCOMPARE(rightsOf(groups), expected);
    // Box 2 stays unchecked on screen as well.
    QVERIFY(!page.box(2)->isChecked());
}

void TestGroupsPage::readerHintsNameTheReaders()
{
    ProgramTables tables;
    putReader(*tables.readers, 3, QStringLiteral("Gate"));
    putReader(*tables.readers, 1, QStringLiteral("Door"));
    putReader(*tables.readers, 120, QStringLiteral("Beyond")); // no such right: ignored
    // Reader 3 appears twice; box 3's tooltip takes the later name, "Gate 2".
    putReader(*tables.readers, 3, QStringLiteral("Gate 2"));   // a later reader overwrites
    // The readers table starts on record 2, "Door".
    tables.readers->setRecNo(2);
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    // Before the fill, a box's tooltip is "Lack in system".
    QCOMPARE(page.box(1)->toolTip(), QStringLiteral("Lack in system"));

    page.FillReaderHints();

    QCOMPARE(page.box(1)->toolTip(), QStringLiteral("Door"));
    // No reader has number 2, so box 2 keeps the default.
    QCOMPARE(page.box(2)->toolTip(), QStringLiteral("Lack in system"));
    QCOMPARE(page.box(3)->toolTip(), QStringLiteral("Gate 2"));
    // Reader 120 lies outside 1 to 96 and is ignored, so box 96 keeps the default.
    QCOMPARE(page.box(96)->toolTip(), QStringLiteral("Lack in system"));
    // After the fill the readers table is on record 1 and its controls are enabled again.
    QCOMPARE(tables.readers->recNo(), 1);
    QVERIFY(!tables.readers->controlsDisabled());
}

void TestGroupsPage::boxesStandInEightColumnsOfTwelve()
{
    ProgramTables tables;
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    for (int n = 1; n <= 96; ++n) {
        // Each box is found by its object name, DBCheckBox1 to DBCheckBox96.
        DBCheckBox *box = page.findChild<DBCheckBox *>(QStringLiteral("DBCheckBox%1").arg(n));
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), QString::number(n));
        // Box n is bound to field Pn and labelled with its number.
        QCOMPARE(box->link().fieldName(), QStringLiteral("P%1").arg(n));
        // Box n is in column (n-1) div 12, row (n-1) mod 12.
        QCOMPARE(box->x(), page.box(1 + ((n - 1) / 12) * 12)->x());
        // For example, box 27: (27-1)/12 = 2, so it shares x with box 25, and (27-1)%12 = 2, so it
        // shares y with box 3.
        QCOMPARE(box->y(), page.box(1 + (n - 1) % 12)->y());
    }
    // Columns run left to right and rows top to bottom.
    QVERIFY(page.box(13)->x() > page.box(1)->x());
    QVERIFY(page.box(2)->y() > page.box(1)->y());
}

// QTEST_MAIN needs only the class declaration, so the slot defined below it still runs.
QTEST_MAIN(TestGroupsPage)
#include "TestGroupsPage.moc"

// A screen reader's actions on "Edit" and "Confirm" do what their clicks do.
void TestGroupsPage::editAndConfirmActionsClick()
{
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("Office"));
    tables.groups->first();
    GroupsPage page(*tables.groups, *tables.users, *tables.readers);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // Every action on Edit starts from the Confirm state that SpeedButton6Click sets up and must
    // leave the add button enabled.
    verifyEveryActionClicks(
        page.SpeedButton5, [&] { page.SpeedButton6Click(); }, [&] { return page.Button1->isEnabled(); });
    // The QVERIFYs in verifyEveryActionClicks return only from that helper, so a failure is
    // checked for here before the Confirm part runs.
    if (QTest::currentTestFailed())
        return;
    // The reverse: each action on Confirm starts from the Edit state and must leave the name
    // read-only.
    verifyEveryActionClicks(
        page.SpeedButton6, [&] { page.SpeedButton5Click(); }, [&] { return page.DBEdit6->isReadOnly(); });
}
