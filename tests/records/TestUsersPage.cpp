/*
 * Qt Test cases for the Users page over a ProgramTables fixture, checking the users table, what
 * columnOnDisk finds in osoby.dbf, the grid's model and the groups table. The surname and name
 * edits store each keystroke at once. The note holds the record in Edit state until another user
 * is selected, and the group selector holds it until Confirm. SpeedButton4 switches to edit mode
 * and SpeedButton3 to confirmed mode. Button9 adds a user numbered one above the largest with the
 * last user's group, and Button7 removes the current user without asking. FullDisk, installed
 * through setFileWriter, makes posts fail so the grid's return to the stored record can be seen.
 */
#include "PagesFixture.h"
#include "ScreenReaderChecks.h"
#include "common/TestSupport.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbcontrols/DBEdit.h"
#include "platform/dbcontrols/DBGrid.h"
#include "platform/dbcontrols/DBLookupComboBox.h"
#include "platform/dbcontrols/DBMemo.h"
#include "platform/dbcontrols/TableModel.h"
#include "records/UsersPage.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {
// Reads the colour name kept in the control's "systemColour" dynamic property; a control without
// it yields an empty string.
QString colourOf(const QWidget *control)
{
    return control->property("systemColour").toString();
}

// Reads the table's current record, pending edits included: after a failed post it shows the typed
// surname while the file still holds the old one.
QString currentText(Table &table, const char *field)
{
    return table.fieldByName(QLatin1String(field)).asString();
}

// A disk with no room left: every write fails.
class FullDisk : public dbf::FileWriter {
public:
    // Each write throws instead of writing. Any post made while this writer is installed therefore
    // fails with PlatformError, and the file keeps what it held.
    void write(QFile &, qint64, QByteArrayView) override
    {
        throw PlatformError(QStringLiteral("Cannot write to osoby.dbf: No space left on device."));
    }
};
} // namespace

// Slots run in declaration order, and each _data slot supplies rows for the slot of the same name.
class TestUsersPage : public QObject {
    Q_OBJECT
private slots:
    void startsConfirmedWithTypableNames();
    void editAndConfirmSwitchControls();
    void addNumbersOneAboveLargest_data();
    void addNumbersOneAboveLargest();
    void addTakesGroupOfLastUser();
    void addRefusesBeyondSixteenBits();
    void keystrokeReachesGridAndFileAtOnce();
    void typedBlanksStayInTheEdit_data();
    void typedBlanksStayInTheEdit();
    void textOutsideCodePageIsRefused();
    void noteIsStoredWhenAnotherUserIsSelected();
    void longNotesAreShownWhole();
    void gridShowsStoredRecordAfterFailedPost();
    void removeDeletesCurrentAtOnce();
    void groupSelectorFollowsUsers();
    void groupSelectorKeepsOperatorsChoice();
    void groupSelectorFollowsReopenedTables();
    void choosingGroupWritesUsersGroup();
    void groupSelectorSeesRenamedAndAddedGroups();
    void gridMovesAtOnceAndTabLeavesIt();
    void screenReadersMeetNamesValuesAndClicks_data();
    void screenReadersMeetNamesValuesAndClicks();
};

void TestUsersPage::startsConfirmedWithTypableNames()
{
    ProgramTables tables;
    UsersPage page(*tables.users, *tables.groups);
    // Unlike on the Readers page, the surname, name and note can be typed into while the page is
    // confirmed; the group selector, DBEdit5 and the user number in DBEdit1 cannot.
    QVERIFY(!page.DBEdit8->isReadOnly());
    QVERIFY(!page.DBEdit2->isReadOnly());
    QVERIFY(!page.DBMemo1->isReadOnly());
    QVERIFY(page.DBLB2->isReadOnly());
    QVERIFY(page.DBEdit5->isReadOnly());
    QVERIFY(page.DBEdit1->isReadOnly());
    // Surname and name get clActiveBorder, the other read-only controls clInactiveBorder, and the
    // grid clSilver. Add and Remove start disabled, with Confirm down.
    QCOMPARE(colourOf(page.DBEdit8), QStringLiteral("clActiveBorder"));
    QCOMPARE(colourOf(page.DBEdit2), QStringLiteral("clActiveBorder"));
    QCOMPARE(colourOf(page.DBMemo1), QStringLiteral("clInactiveBorder"));
    QCOMPARE(colourOf(page.DBLB2), QStringLiteral("clInactiveBorder"));
    QCOMPARE(colourOf(page.DBEdit5), QStringLiteral("clInactiveBorder"));
    QCOMPARE(colourOf(page.DBEdit1), QStringLiteral("clInactiveBorder"));
    QCOMPARE(colourOf(page.DBGrid1), QStringLiteral("clSilver"));
    QVERIFY(!page.Button9->isEnabled());
    QVERIFY(!page.Button7->isEnabled());
    QVERIFY(page.SpeedButton3->isChecked());
    QVERIFY(!page.SpeedButton4->isChecked());
    // The card controls of the page are present, named and captioned, and left to the card work.
    QCOMPARE(page.findChild<QPushButton *>(QStringLiteral("Button4"))->text(), QStringLiteral("Program"));
    QCOMPARE(page.findChild<QPushButton *>(QStringLiteral("Button3"))->text(),
             QStringLiteral("Delete withdrawal "));
    QCOMPARE(page.findChild<QPushButton *>(QStringLiteral("Button2"))->text(), QStringLiteral("Read"));
    QCOMPARE(page.CBox2->text(), QStringLiteral(" Duplicate card"));
}

void TestUsersPage::editAndConfirmSwitchControls()
{
    ProgramTables tables;
    putUser(*tables.users, 1, QStringLiteral("Nowak"));
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    page.show();

    // Edit enables Add and Remove and gives the four editable controls clWindow, while DBEdit5
    // keeps clInactiveBorder.
    page.SpeedButton4->click();
    QVERIFY(page.SpeedButton4->isChecked());
    QVERIFY(!page.SpeedButton3->isChecked());
    QVERIFY(page.Button9->isEnabled());
    QVERIFY(page.Button7->isEnabled());
    for (QWidget *control :
         std::initializer_list<QWidget *>{page.DBEdit8, page.DBEdit2, page.DBMemo1, page.DBLB2})
        QCOMPARE(colourOf(control), QStringLiteral("clWindow"));
    QVERIFY(!page.DBLB2->isReadOnly());
    QCOMPARE(colourOf(page.DBEdit5), QStringLiteral("clInactiveBorder"));

    // Confirm, unlike the page's starting state, also makes the surname, name and note read-only.
    // The surname and the selector turn clActiveBorder, while the note stays clInactiveBorder.
    page.SpeedButton3->click();
    QVERIFY(page.SpeedButton3->isChecked());
    QVERIFY(!page.Button9->isEnabled());
    QVERIFY(page.DBEdit8->isReadOnly());
    QVERIFY(page.DBEdit2->isReadOnly());
    QVERIFY(page.DBMemo1->isReadOnly());
    QVERIFY(page.DBLB2->isReadOnly());
    QCOMPARE(colourOf(page.DBEdit8), QStringLiteral("clActiveBorder"));
    QCOMPARE(colourOf(page.DBLB2), QStringLiteral("clActiveBorder"));
    QCOMPARE(colourOf(page.DBMemo1), QStringLiteral("clInactiveBorder"));

    // After the first "Confirm" the surname no longer takes typing.
    QTest::keyClicks(page.DBEdit8, QStringLiteral("x"));
    QCOMPARE(currentText(*tables.users, "SURNAME"), QStringLiteral("Nowak"));

    // Pressing the button already down runs its action again.
    page.SpeedButton3->click();
    QVERIFY(page.SpeedButton3->isChecked());
}

void TestUsersPage::addNumbersOneAboveLargest_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("currentRow");
    // Each row gives the numbers stored, the record made current before Add (0 leaves it as is),
    // the record removed first (-1 for none), and the number Add must give.
    QTest::addColumn<int>("removedRow"); // -1: none
    QTest::addColumn<int>("expected");
    QTest::newRow("empty table") << QList<int>{} << 0 << -1 << 1;
    // Add uses one above the largest number and ignores gaps: 1, 7, 3 give 8 whether record 1 or
    // record 3 is current. Removing 5 from 1 to 5 leaves 4 as the largest, so 5 is given again.
    QTest::newRow("1, 7, 3 with the first current") << QList<int>{1, 7, 3} << 1 << -1 << 8;
    QTest::newRow("1, 7, 3 with the last current") << QList<int>{1, 7, 3} << 3 << -1 << 8;
    QTest::newRow("largest removed is given again") << QList<int>{1, 2, 3, 4, 5} << 1 << 5 << 5;
}

void TestUsersPage::addNumbersOneAboveLargest()
{
    QFETCH(QList<int>, numbers);
    QFETCH(int, currentRow);
    QFETCH(int, removedRow);
    QFETCH(int, expected);
    ProgramTables tables;
    for (int number : numbers)
        putUser(*tables.users, number, QStringLiteral("S%1").arg(number));
    UsersPage page(*tables.users, *tables.groups);
    page.SpeedButton4->click();
    // Record numbers start at 1. The removal runs in edit mode before the current record for Add
    // is set.
    if (removedRow > 0) {
        tables.users->setRecNo(removedRow);
        page.Button7->click();
    }
    if (currentRow > 0)
        tables.users->setRecNo(currentRow);

    page.Button9->click();

    QCOMPARE(tables.users->fieldByName(QStringLiteral("NUMBER")).asInteger(), expected);
    // The new user is the last record and is already posted: the table is back in Browse, and
    // osoby.dbf ends with its number, INDEX 0 and an empty surname.
    QCOMPARE(tables.users->recNo(), tables.users->recordCount());
    QCOMPARE(tables.users->state(), Table::State::Browse);
    const QStringList onDisk =
        columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("NUMBER"));
    QCOMPARE(onDisk.last(), QString::number(expected));
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("INDEX")).last(),
             QStringLiteral("0"));
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("SURNAME")).last(),
             QString());
    // The new user is the grid's last row and its current one.
    QCOMPARE(page.DBGrid1->currentIndex().row(), tables.users->recordCount() - 1);
    QCOMPARE(page.DBGrid1->tableModel()->text(tables.users->recordCount() - 1, 0), QString::number(expected));
}

void TestUsersPage::addTakesGroupOfLastUser()
{
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("G1"));
    putGroup(*tables.groups, 2, QStringLiteral("G2"));
    putUser(*tables.users, 1, QStringLiteral("A"), QStringLiteral("G1"));
    putUser(*tables.users, 2, QStringLiteral("B"), QStringLiteral("G2"));
    tables.users->first();
    tables.groups->first();
    UsersPage page(*tables.users, *tables.groups);
    // Before Add the groups table stands on G1.
    QCOMPARE(currentText(*tables.groups, "NAME"), QStringLiteral("G1"));

    page.SpeedButton4->click();
    page.Button9->click();

    // Add gives 3 and copies G2 from the last user, B, not G1 from the groups table's current
    // record or from the first user.
    QCOMPARE(tables.users->fieldByName(QStringLiteral("NUMBER")).asInteger(), 3);
    QCOMPARE(currentText(*tables.users, "GROUP"), QStringLiteral("G2"));
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("GROUP")),
             (QStringList{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G2")}));

    // With no groups at all a new user gets an empty group.
    ProgramTables noGroups;
    UsersPage emptyPage(*noGroups.users, *noGroups.groups);
    emptyPage.SpeedButton4->click();
    emptyPage.Button9->click();
    QCOMPARE(currentText(*noGroups.users, "GROUP"), QString());
    // With no groups, the Add still creates exactly one user.
    QCOMPARE(noGroups.users->recordCount(), 1);
}

void TestUsersPage::addRefusesBeyondSixteenBits()
{
    ProgramTables tables;
    putUser(*tables.users, 12, QStringLiteral("Low"));
    // With only two users the count is far below the limit. The largest number, 65535, is what
    // blocks Add, since one above it, 65536, does not fit in 16 bits.
    putUser(*tables.users, 65535, QStringLiteral("Last"));
    UsersPage page(*tables.users, *tables.groups);
    page.SpeedButton4->click();
    MessageRecorder messages;

    page.Button9->click();

    // One error box appears, no record is added, the table is back in Browse, and the file is
    // unchanged.
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes.first().caption, QStringLiteral("Error"));
    QCOMPARE(messages.boxes.first().text, QStringLiteral("The maximum quantity of users this 65535."));
    QCOMPARE(tables.users->recordCount(), 2);
    QCOMPARE(tables.users->state(), Table::State::Browse);
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("NUMBER")),
             (QStringList{QStringLiteral("12"), QStringLiteral("65535")}));
}

void TestUsersPage::keystrokeReachesGridAndFileAtOnce()
{
    ProgramTables tables;
    putUser(*tables.users, 1, QStringLiteral("Kowal"));
    putUser(*tables.users, 2, QStringLiteral("Lis"));
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // Right after creation the surname takes typing without "Edit".
    page.DBEdit8->setFocus();
    // end(false) puts the cursor after "Kowal", so "ski" is appended.
    page.DBEdit8->end(false);
    QTest::keyClicks(page.DBEdit8, QStringLiteral("ski"));

    QCOMPARE(tables.users->state(), Table::State::Browse); // each keystroke was stored
    // Grid column 1 shows the surname, and the file already holds it with no Confirm.
    QCOMPARE(page.DBGrid1->tableModel()->text(0, 1), QStringLiteral("Kowalski"));
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("SURNAME")),
             (QStringList{QStringLiteral("Kowalski"), QStringLiteral("Lis")}));

    // The name edit is typed into without focusing it first. Each keystroke still posts, so the
    // file's first NAME becomes "Jan" and grid column 2 shows it.
    QTest::keyClicks(page.DBEdit2, QStringLiteral("Jan"));
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("NAME")).first(),
             QStringLiteral("Jan"));
    QCOMPARE(page.DBGrid1->tableModel()->text(0, 2), QStringLiteral("Jan"));

    // Polish letters go through the table's code page.
    typeText(page.DBEdit8, QStringLiteral("-Żółć"));
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("SURNAME")).first(),
             QStringLiteral("Kowalski-Żółć"));

    // The edits show the user the grid selects.
    clickRow(page.DBGrid1, 1);
    QCOMPARE(tables.users->recNo(), 2);
    QCOMPARE(page.DBEdit8->text(), QStringLiteral("Lis"));
    // DBEdit1 shows the selected user's number.
    QCOMPARE(page.DBEdit1->text(), QStringLiteral("2"));
}

void TestUsersPage::typedBlanksStayInTheEdit_data()
{
    QTest::addColumn<QString>("editName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // A blank inside the text is stored as typed. The trailing blank of "Van Dyke " stays in the
    // edit but is not stored, so the file and the grid hold "Van Dyke".
    QTest::newRow("blank inside the surname") << "DBEdit8"
                                              << "SURNAME"
                                              << "Anna Maria"
                                              << "Anna Maria";
    QTest::newRow("blank at the end of the name") << "DBEdit2"
                                                  << "NAME"
                                                  << "Van Dyke "
                                                  << "Van Dyke";
}

void TestUsersPage::typedBlanksStayInTheEdit()
{
    QFETCH(QString, editName);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    ProgramTables tables;
    // The first user starts with an empty surname, so the typed text becomes the whole field
    // value.
    putUser(*tables.users, 1, QString());
    putUser(*tables.users, 2, QStringLiteral("Lis"));
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *edit = page.findChild<DBEdit *>(editName);
    QVERIFY(edit);

    edit->setFocus();
    QTest::keyClicks(edit, typed); // each keystroke is stored and the record reread
    QCOMPARE(edit->text(), typed);
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), field).first(), stored);
    // Grid column 1 is the surname and column 2 the name.
    QCOMPARE(page.DBGrid1->tableModel()->text(0, field == QLatin1String("SURNAME") ? 1 : 2), stored);

    // A note typed into the same user leaves the edit as typed.
    QTest::keyClicks(page.DBMemo1, QStringLiteral("n"));
    QCOMPARE(edit->text(), typed);

    // Another user, and back: the edit shows what is stored.
    clickRow(page.DBGrid1, 1);
    QCOMPARE(page.DBEdit8->text(), QStringLiteral("Lis"));
    clickRow(page.DBGrid1, 0);
    // Coming back rereads the record, so the name edit loses the trailing blank that the file
    // never held.
    QCOMPARE(edit->text(), stored);
}

void TestUsersPage::textOutsideCodePageIsRefused()
{
    ProgramTables tables;
    putUser(*tables.users, 1, QStringLiteral("Kowal"));
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    page.show();
    MessageRecorder messages;

    page.DBEdit8->setFocus();
    page.DBEdit8->end(false);
    // The character cannot be held in the table's code page. typeText sends it, and the page
    // refuses it with one critical box that names the field.
    typeText(page.DBEdit8, QStringLiteral("漢"));

    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes.first().icon, QMessageBox::Critical);
    QVERIFY2(messages.boxes.first().text.contains(QStringLiteral("SURNAME")),
             qPrintable(messages.boxes.first().text));
    // The edit and the current record keep "Kowal", and after refresh rereads the table the file
    // still holds only "Kowal".
    QCOMPARE(page.DBEdit8->text(), QStringLiteral("Kowal"));
    QCOMPARE(currentText(*tables.users, "SURNAME"), QStringLiteral("Kowal"));
    tables.users->refresh();
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("SURNAME")),
             QStringList{QStringLiteral("Kowal")});
    // The edit holds no more characters than the field.
    QCOMPARE(page.DBEdit8->maxLength(),
             tables.users->fieldDef(tables.users->fieldPosition("SURNAME")).length);
}

void TestUsersPage::noteIsStoredWhenAnotherUserIsSelected()
{
    ProgramTables tables;
    putUser(*tables.users, 1, QStringLiteral("A"));
    putUser(*tables.users, 2, QStringLiteral("B"));
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    page.DBMemo1->setFocus();
    QTest::keyClicks(page.DBMemo1, QStringLiteral("line one"));
    // Return puts a line break into the note rather than leaving it.
    QTest::keyClick(page.DBMemo1, Qt::Key_Return);
    QTest::keyClicks(page.DBMemo1, QStringLiteral("two"));
    // Unlike surname and name, the note is not posted on each keystroke: the record stays in Edit
    // state, and the file's INFO is still empty after Tab leaves the note.
    QCOMPARE(tables.users->state(), Table::State::Edit);
    // Tab leaves the note instead of going into it.
    QTest::keyClick(page.DBMemo1, Qt::Key_Tab);
    QCOMPARE(page.DBMemo1->toPlainText(), QStringLiteral("line one\ntwo"));
    QVERIFY(page.focusWidget() != page.DBMemo1);
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("INFO")).first(),
             QString());

    // Selecting another user posts the note. The file holds the lines joined by "\r\n" while the
    // note box shows "\n", and coming back shows the stored note again.
    clickRow(page.DBGrid1, 1);

    QCOMPARE(tables.users->recNo(), 2);
    QCOMPARE(page.DBMemo1->toPlainText(), QString());
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("INFO")).first(),
             QStringLiteral("line one\r\ntwo"));
    clickRow(page.DBGrid1, 0);
    QCOMPARE(page.DBMemo1->toPlainText(), QStringLiteral("line one\ntwo"));
}

void TestUsersPage::longNotesAreShownWhole()
{
    // A word longer than any line would take Qt's word wrapping minutes at 1 MB: the note box then
    // wraps anywhere; ordinary notes keep wrapping between words.
    const QString longWord = QString(200 * 1024, QLatin1Char('x'));
    // 18 characters repeated 20000 times give 360000 characters of short words, followed by a
    // "\r\n" break.
    const QString words = QStringLiteral("lorem ipsum dolor ").repeated(20000) + QStringLiteral("a\r\nb");
    ProgramTables tables;
    // The second note shows that one long word switches the box to WrapAnywhere even when blanks
    // follow it. "short" and the many short words keep WrapAtWordBoundaryOrAnywhere.
    const QStringList notes = {words, longWord + QStringLiteral(" end"), QStringLiteral("short"), longWord};
    for (int i = 0; i < notes.size(); ++i) {
        putUser(*tables.users, i + 1, QStringLiteral("U%1").arg(i + 1));
        // INFO is set through edit and post after putUser, so each user is stored with its note
        // before the page is built.
        tables.users->edit();
        tables.users->fieldByName(QStringLiteral("INFO")).setAsString(notes[i]);
        tables.users->post();
    }
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QList<QTextOption::WrapMode> wraps = {
        QTextOption::WrapAtWordBoundaryOrAnywhere, QTextOption::WrapAnywhere,
        QTextOption::WrapAtWordBoundaryOrAnywhere, QTextOption::WrapAnywhere};
    for (int i = 0; i < notes.size(); ++i) {
        clickRow(page.DBGrid1, i);
        QCOMPARE(tables.users->recNo(), i + 1);
        // QVERIFY is used rather than QCOMPARE, so a mismatch does not print strings hundreds of
        // kilobytes long. "\r\n" is replaced because the note box shows line breaks as "\n".
        QVERIFY(page.DBMemo1->toPlainText() == QString(notes[i]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(page.DBMemo1->wordWrapMode(), wraps[i]);
        QCOMPARE(tables.users->state(), Table::State::Browse); // showing a note is no edit
    }
}

void TestUsersPage::gridShowsStoredRecordAfterFailedPost()
{
    ProgramTables tables;
    putUser(*tables.users, 1, QStringLiteral("Kowal"));
    putUser(*tables.users, 2, QStringLiteral("Lis"));
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    // The grid's model is read directly to see what row 0 shows at each step.
    TableModel *grid = page.DBGrid1->tableModel();
    tables.users->edit();
    tables.users->fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Kowalski"));
    QCOMPARE(grid->text(0, 1), QStringLiteral("Kowalski")); // the record being edited

    FullDisk full;
    // From here on, every post goes through FullDisk and fails.
    tables.users->setFileWriter(&full);
    // The spy shows that the grid is told to repaint when the failed post puts its row back to the
    // stored surname.
    QSignalSpy repaint(grid, &TableModel::dataChanged);
    QVERIFY_THROWS_EXCEPTION(PlatformError, tables.users->post());
    // The grid shows what the file holds; the edit stays pending for the next post.
    QCOMPARE(grid->text(0, 1), QStringLiteral("Kowal"));
    QVERIFY(!repaint.isEmpty());
    QCOMPARE(tables.users->state(), Table::State::Edit);
    QCOMPARE(currentText(*tables.users, "SURNAME"), QStringLiteral("Kowalski"));
    // Moving on fails with the same error. The table stays on record 1, and the grid still shows
    // the stored "Kowal".
    QVERIFY_THROWS_EXCEPTION(PlatformError, tables.users->next());
    QCOMPARE(tables.users->recNo(), 1);
    QCOMPARE(grid->text(0, 1), QStringLiteral("Kowal"));

    // Removing the writer lets the next post of the still-pending edit succeed, and the grid then
    // shows "Kowalski".
    tables.users->setFileWriter(nullptr);
    tables.users->post();
    QCOMPARE(grid->text(0, 1), QStringLiteral("Kowalski"));
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("SURNAME")),
             (QStringList{QStringLiteral("Kowalski"), QStringLiteral("Lis")}));

    // A new edit shows in the grid again.
    tables.users->edit();
    tables.users->fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Nowak"));
    QCOMPARE(grid->text(0, 1), QStringLiteral("Nowak"));
}

void TestUsersPage::removeDeletesCurrentAtOnce()
{
    ProgramTables tables;
    for (int number = 1; number <= 3; ++number)
        putUser(*tables.users, number, QStringLiteral("S%1").arg(number));
    // Record 2 is current, so Remove must take "S2" and leave "S3" current.
    tables.users->setRecNo(2);
    UsersPage page(*tables.users, *tables.groups);
    page.SpeedButton4->click();
    MessageRecorder messages;

    page.Button7->click();

    // No confirmation box appears, and the file loses S2 at once.
    QVERIFY(messages.boxes.isEmpty());
    QCOMPARE(currentText(*tables.users, "SURNAME"), QStringLiteral("S3"));
    QCOMPARE(page.DBEdit8->text(), QStringLiteral("S3"));
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("SURNAME")),
             (QStringList{QStringLiteral("S1"), QStringLiteral("S3")}));

    // Two more clicks empty the table. The fourth click meets no record and shows nothing, leaving
    // the surname edit blank and the grid without rows.
    page.Button7->click();
    page.Button7->click();
    QVERIFY(tables.users->isEmpty());
    page.Button7->click(); // nothing left: nothing happens
    QVERIFY(messages.boxes.isEmpty());
    QCOMPARE(page.DBEdit8->text(), QString());
    QCOMPARE(page.DBGrid1->model()->rowCount(), 0);
}

void TestUsersPage::groupSelectorFollowsUsers()
{
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("G1"));
    putGroup(*tables.groups, 2, QStringLiteral("G2"));
    putGroup(*tables.groups, 3, QStringLiteral("g2")); // letter case counts
    putUser(*tables.users, 1, QStringLiteral("A"), QStringLiteral("g2"));
    putUser(*tables.users, 2, QStringLiteral("B"), QStringLiteral("G2"));
    putUser(*tables.users, 3, QStringLiteral("C"), QStringLiteral("Lack of assignment!"));
    tables.users->first();
    tables.groups->first();
    // The groups table stands on G1 when the page is built, so the selector is what moves it.
    UsersPage page(*tables.users, *tables.groups);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // At creation the selector applied its rule to the first user.
    QCOMPARE(currentText(*tables.groups, "NAME"), QStringLiteral("g2"));
    QCOMPARE(page.DBLB2->currentText(), QStringLiteral("g2"));

    // User B's "G2" matches group 2, not "g2", and the selector's index 1 is that row in table
    // order.
    clickRow(page.DBGrid1, 1);
    QCOMPARE(currentText(*tables.groups, "NAME"), QStringLiteral("G2"));
    QCOMPARE(page.DBLB2->currentIndex(), 1);

    // A user of no existing group leaves the groups where they were; the selector shows nothing.
    clickRow(page.DBGrid1, 2);
    QCOMPARE(currentText(*tables.groups, "NAME"), QStringLiteral("G2"));
    // The selector shows no entry, while the grid's column 3 still shows the user's stored group
    // text.
    QCOMPARE(page.DBLB2->currentIndex(), -1);
    QCOMPARE(page.DBGrid1->tableModel()->text(2, 3), QStringLiteral("Lack of assignment!"));
}

// Tables closed and opened again (a restore puts other files in place meanwhile): the rule applies
// to the first user anew, even when that user's group is the one it last saw.
void TestUsersPage::groupSelectorFollowsReopenedTables()
{
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("G1"));
    putGroup(*tables.groups, 2, QStringLiteral("G2"));
    putUser(*tables.users, 1, QStringLiteral("A"), QStringLiteral("G2"));
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    // The page moved the groups table to G2 when it was created.
    QCOMPARE(currentText(*tables.groups, "NAME"), QStringLiteral("G2"));

    tables.users->close();
    tables.groups->close();
    tables.groups->open(); // on its first group
    // Reopening the users table puts user A first again, and the selector moves the groups from G1
    // to G2 even though G2 was the last group it matched.
    tables.users->open();
    QCOMPARE(currentText(*tables.groups, "NAME"), QStringLiteral("G2"));
    QCOMPARE(page.DBLB2->currentText(), QStringLiteral("G2"));
}

void TestUsersPage::groupSelectorKeepsOperatorsChoice()
{
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("G1"));
    putGroup(*tables.groups, 2, QStringLiteral("G2"));
    putUser(*tables.users, 1, QStringLiteral("A"), QStringLiteral("G2"));
    putUser(*tables.users, 2, QStringLiteral("B"), QStringLiteral("G2"));
    // Users A and B share G2, and C has G1.
    putUser(*tables.users, 3, QStringLiteral("C"), QStringLiteral("G1"));
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(currentText(*tables.groups, "NAME"), QStringLiteral("G2"));

    // The operator moves the Groups page; the next user of the same group keeps that choice.
    tables.groups->first();
    clickRow(page.DBGrid1, 1);
    QCOMPARE(currentText(*tables.groups, "NAME"), QStringLiteral("G1"));

    // A user of another group moves it again.
    tables.groups->last();
    clickRow(page.DBGrid1, 2);
    QCOMPARE(currentText(*tables.groups, "NAME"), QStringLiteral("G1"));
    // Returning to A, whose G2 differs from C's G1, moves the groups table from G1 back to G2.
    clickRow(page.DBGrid1, 0);
    QCOMPARE(currentText(*tables.groups, "NAME"), QStringLiteral("G2"));
}

void TestUsersPage::choosingGroupWritesUsersGroup()
{
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("G1"));
    putGroup(*tables.groups, 2, QStringLiteral("G2"));
    putUser(*tables.users, 1, QStringLiteral("A"), QStringLiteral("G1"));
    putUser(*tables.users, 2, QStringLiteral("B"), QStringLiteral("G1"));
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    page.show();

    // Read-only in the confirmed state: the list does not open, nothing is written.
    page.DBLB2->showPopup();
    // showPopup on a read-only selector leaves its list view hidden.
    QVERIFY(!page.DBLB2->view()->isVisible());

    page.SpeedButton4->click();
    page.DBLB2->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the signal is emitted as a user's choice
    // would emit it.
    emit page.DBLB2->activated(1);
    // Choosing writes G2 into user A and moves the groups table to it. Unlike a typed surname, the
    // choice leaves the record in Edit state, and the grid already shows G2.
    QCOMPARE(currentText(*tables.users, "GROUP"), QStringLiteral("G2"));
    QCOMPARE(currentText(*tables.groups, "NAME"), QStringLiteral("G2"));
    QCOMPARE(tables.users->state(), Table::State::Edit);
    QCOMPARE(page.DBGrid1->tableModel()->text(0, 3), QStringLiteral("G2"));

    // Stored on "Confirm".
    page.SpeedButton3->click();
    // Confirm stores G2 for A and leaves B's G1.
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("osoby.dbf")), QStringLiteral("GROUP")),
             (QStringList{QStringLiteral("G2"), QStringLiteral("G1")}));
}

void TestUsersPage::groupSelectorSeesRenamedAndAddedGroups()
{
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("G1"));
    putGroup(*tables.groups, 2, QStringLiteral("G2"));
    putUser(*tables.users, 1, QStringLiteral("A"), QStringLiteral("G1"));
    putUser(*tables.users, 2, QStringLiteral("B"), QStringLiteral("Night"));
    putUser(*tables.users, 3, QStringLiteral("C"), QStringLiteral("G3"));
    putUser(*tables.users, 4, QStringLiteral("D"), QStringLiteral("G1"));
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The selector starts on group 1, matching A's G1.
    QCOMPARE(tables.groups->recNo(), 1);

    // A group renamed after the selector first looked is found under its new name.
    tables.groups->setRecNo(2);
    tables.groups->edit();
    tables.groups->fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Night"));
    tables.groups->post();
    tables.groups->first();
    clickRow(page.DBGrid1, 1);
    // User B's "Night" matches group 2 only after the rename, so each selection matches against
    // the group names as they are at that moment.
    QCOMPARE(tables.groups->recNo(), 2);
    QCOMPARE(page.DBLB2->currentText(), QStringLiteral("Night"));

    // So is a group added later, and of two groups of one name the first in table order.
    putGroup(*tables.groups, 3, QStringLiteral("G3"));
    putGroup(*tables.groups, 4, QStringLiteral("G1"));
    // G3, added as record 3, is found at index 2. Group 4 is also named G1, and user D goes to
    // record 1, the first of the two.
    clickRow(page.DBGrid1, 2);
    QCOMPARE(tables.groups->recNo(), 3);
    QCOMPARE(page.DBLB2->currentIndex(), 2);
    clickRow(page.DBGrid1, 3);
    QCOMPARE(tables.groups->recNo(), 1);
    QCOMPARE(page.DBLB2->currentIndex(), 0);
}

// The grid's current row is the current user before the next event is handled, whether a click or a
// key moved it; Tab and Shift+Tab leave the grid without moving.
void TestUsersPage::gridMovesAtOnceAndTabLeavesIt()
{
    ProgramTables tables;
    for (int number = 1; number <= 3; ++number)
        putUser(*tables.users, number, QStringLiteral("User %1").arg(number));
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    DBGrid &grid = *page.DBGrid1;

    // Clicks the second cell of row 2 in the viewport, after which the current user is record 3.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(2, 1)).center());
    QCOMPARE(tables.users->recNo(), 3);
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(tables.users->recNo(), 2);
    // PageUp from record 2 reaches record 1; with only three rows it goes no further.
    QTest::keyClick(&grid, Qt::Key_PageUp);
    QCOMPARE(tables.users->recNo(), 1);

    grid.setFocus();
    // Five Tabs, each followed by putting focus back on the grid, must leave the current user at
    // record 1.
    for (int press = 0; press < 5; ++press) {
        QTest::keyClick(&grid, Qt::Key_Tab);
        QCOMPARE(tables.users->recNo(), 1);
        grid.setFocus();
    }
    QTest::keyClick(&grid, Qt::Key_Tab);
    QVERIFY(!grid.hasFocus());
    grid.setFocus();
    // Shift+Tab arrives as Backtab with the Shift modifier. It also moves focus out without
    // changing the record.
    QTest::keyClick(&grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(!grid.hasFocus());
    QCOMPARE(tables.users->recNo(), 1);
}

// QTEST_MAIN builds main for this class. The moc output is included here because the Q_OBJECT
// class is declared in this file.
QTEST_MAIN(TestUsersPage)
#include "TestUsersPage.moc"

void TestUsersPage::screenReadersMeetNamesValuesAndClicks_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("no screen reader") << false;
    // The second row turns accessibility on before the page is built, so the page is made while a
    // screen reader listens.
    QTest::newRow("screen reader listening while the page is made") << true;
}

void TestUsersPage::screenReadersMeetNamesValuesAndClicks()
{
    QFETCH(bool, listening);
    QAccessible::setActive(listening);
    // The guard turns accessibility off on every way out of this test, failures included, so later
    // tests run with it off.
    const auto quiet = qScopeGuard([] { QAccessible::setActive(false); });
    ProgramTables tables;
    putGroup(*tables.groups, 1, QStringLiteral("Office"));
    putGroup(*tables.groups, 2, QStringLiteral("Store"));
    putUser(*tables.users, 1, QStringLiteral("Nowak"), QStringLiteral("Store"));
    tables.users->first();
    UsersPage page(*tables.users, *tables.groups);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // The selector exposes the name "Group" and the user's group, "Store", as its value.
    QCOMPARE(accessibleName(page.DBLB2), QStringLiteral("Group"));
    QCOMPARE(accessibleValue(page.DBLB2), QStringLiteral("Store"));

    // Edit must enable Add and Confirm must make the surname read-only, each checked after the
    // other mode's handler has run.
    verifyEveryActionClicks(
        page.SpeedButton4, [&] { page.SpeedButton3Click(); }, [&] { return page.Button9->isEnabled(); });
    // A failed first check ends the test before the second one runs.
    if (QTest::currentTestFailed())
        return;
    verifyEveryActionClicks(
        page.SpeedButton3, [&] { page.SpeedButton4Click(); }, [&] { return page.DBEdit8->isReadOnly(); });
}
