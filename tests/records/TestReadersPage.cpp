/*
 * Qt Test cases that drive the Readers page through its buttons, edits, combo box and grid over a
 * ProgramTables fixture. Each then checks the reader table, what readBack and columnOnDisk find in
 * sprzet.dbf, and the Groups page's reader hints. A test fills the readers table with putReader,
 * moves to a record, builds the page and switches between SpeedButton1 ("Edit") and SpeedButton2
 * ("Confirm"); Button6 adds readers and Button8 removes them. The Pages helper joins a GroupsPage
 * to the ReadersPage through setFillReaderHints, so the hint tests can see when tool tips renew.
 */
#include "PagesFixture.h"
#include "ScreenReaderChecks.h"
#include "common/TestSupport.h"
#include "common/TextContrast.h"
#include "platform/dbcontrols/DBCheckBox.h"
#include "platform/dbcontrols/DBComboBox.h"
#include "platform/dbcontrols/DBEdit.h"
#include "platform/dbcontrols/DBGrid.h"
#include "platform/dbcontrols/DBMemo.h"
#include "platform/dbcontrols/TableModel.h"
#include "records/GroupsPage.h"
#include "records/ReadersPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
// Reads the colour name kept in the control's "systemColour" dynamic property, not the palette; a
// control without the property gives an empty string, which fails every comparison made with it.
QString colourOf(const QWidget *control)
{
    return control->property("systemColour").toString();
}

// Reads the field from the table's current record rather than from the file, so it sees whatever a
// keystroke or click put there before any post.
QString currentText(Table &table, const QString &field)
{
    return table.fieldByName(field).asString();
}

// The Readers page with the Groups page whose hints its "Confirm" renews, as the window joins them.
struct Pages {
    // groups is declared before readers, so it is built first and destroyed last; the callback
    // installed below can therefore never outlive the GroupsPage it calls.
    explicit Pages(ProgramTables &tables)
        : groups(*tables.groups, *tables.users, *tables.readers), readers(*tables.readers)
    {
        // The readers page runs this callback to renew the hints; hintsRenewOnlyAtConfirm shows
        // that this happens at Confirm, not on each keystroke or removal.
        readers.setFillReaderHints([this] { groups.FillReaderHints(); });
        // Fills the hints once up front, so the Groups page already shows each reader's name
        // before the first Confirm.
        groups.FillReaderHints();
    }
    GroupsPage groups;
    ReadersPage readers;
};
} // namespace

// QTest runs the private slots in declaration order. Each slot ending in _data supplies rows to
// the slot of the same name without it, which then runs once per row.
class TestReadersPage : public QObject {
    Q_OBJECT
private slots:
    void startsConfirmedAndReadOnly();
    void editMakesParametersEditable();
    void nameKeepsTypedBlanksAndNoteTakesNoTab();
    void addGivesLowestFreeNumber_data();
    void addGivesLowestFreeNumber();
    void addRefusesNinetySeventhReader();
    void removeDeletesCurrentReader();
    void hintsRenewOnlyAtConfirm();
    void confirmEndsOnFirstReader();
    void relayTimeFromListOrTyped();
    void typedRelayTimeIsStoredAsTyped_data();
    void typedRelayTimeIsStoredAsTyped();
    void relayTimeNotWholeNumberIsRefused();
    void optionsBoxControlsArePresent();
    void disabledParametersStayReadable_data();
    void disabledParametersStayReadable();
    void screenReadersMeetNamesValuesAndClicks();
};

void TestReadersPage::startsConfirmedAndReadOnly()
{
    ProgramTables tables;
    putReader(*tables.readers, 1, QStringLiteral("Door"));
    tables.readers->first();
    ReadersPage page(*tables.readers);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // The page opens in the confirmed state: Confirm is down, Add and Remove are disabled, and
    // every parameter control is read-only.
    QVERIFY(page.SpeedButton2->isChecked());
    QVERIFY(!page.Button6->isEnabled());
    QVERIFY(!page.Button8->isEnabled());
    QVERIFY(page.DBEdit3->isReadOnly());
    QVERIFY(page.DBComboBox1->isReadOnly());
    QVERIFY(page.DBMemo3->isReadOnly());
    QVERIFY(page.DBCheckBox97->isReadOnly());
    QVERIFY(page.DBCheckBox98->isReadOnly());
    QVERIFY(page.DBEdit4->isReadOnly());
    // Read-only parameters are marked clInactiveBorder. The reader number in DBEdit4 keeps
    // clActiveBorder in both modes tested here, because it stays read-only even in Edit.
    QCOMPARE(colourOf(page.DBEdit3), QStringLiteral("clInactiveBorder"));
    QCOMPARE(colourOf(page.DBComboBox1), QStringLiteral("clInactiveBorder"));
    QCOMPARE(colourOf(page.DBMemo3), QStringLiteral("clInactiveBorder"));
    QCOMPARE(colourOf(page.DBEdit4), QStringLiteral("clActiveBorder"));
    QVERIFY(!page.DBCheckBox98->isVisible()); // the PROX box is never shown
    QVERIFY(page.DBCheckBox97->isVisible());
    // The one reader has number 1. When putReader is given no time, the combo shows 2, the same
    // relay time an added reader gets.
    QCOMPARE(page.DBEdit4->text(), QStringLiteral("1"));
    QCOMPARE(page.DBComboBox1->currentText(), QStringLiteral("2"));

    // While the page is confirmed, typing and clicking reach the controls but change neither the
    // record nor the check box, and the table does not enter Edit state.
    QTest::keyClicks(page.DBEdit3, QStringLiteral("x"));
    QTest::mouseClick(page.DBCheckBox97, Qt::LeftButton);
    QCOMPARE(currentText(*tables.readers, QStringLiteral("NAME")), QStringLiteral("Door"));
    QVERIFY(!page.DBCheckBox97->isChecked());
    QCOMPARE(tables.readers->state(), Table::State::Browse);
}

void TestReadersPage::editMakesParametersEditable()
{
    ProgramTables tables;
    putReader(*tables.readers, 1, QStringLiteral("Door"));
    tables.readers->first();
    ReadersPage page(*tables.readers);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // "Edit" opens the parameters: Add and Remove become enabled and the editable controls turn
    // clWindow, while the reader number stays read-only.
    page.SpeedButton1->click();
    QVERIFY(page.SpeedButton1->isChecked());
    QVERIFY(page.Button6->isEnabled());
    QVERIFY(page.Button8->isEnabled());
    for (QWidget *control : std::initializer_list<QWidget *>{page.DBEdit3, page.DBComboBox1, page.DBMemo3})
        QCOMPARE(colourOf(control), QStringLiteral("clWindow"));
    QCOMPARE(colourOf(page.DBEdit4), QStringLiteral("clActiveBorder"));
    QVERIFY(page.DBEdit4->isReadOnly());

    QTest::mouseClick(page.DBCheckBox97, Qt::LeftButton);
    QVERIFY(page.DBCheckBox97->isChecked());
    page.DBEdit3->setFocus();
    // end(false) puts the cursor after "Door" without selecting, so " 1" is appended and the name
    // becomes "Door 1".
    page.DBEdit3->end(false);
    QTest::keyClicks(page.DBEdit3, QStringLiteral(" 1"));
    QTest::keyClicks(page.DBMemo3, QStringLiteral("hall"));
    // Typing and clicking in edit mode hold the record in Edit state until Confirm posts it.
    QCOMPARE(tables.readers->state(), Table::State::Edit);

    page.SpeedButton2->click();
    // readBack gives one map per stored row; this file holds only the one reader, so first() is
    // that reader. Logical fields come back as "True" or "False". PROX stays false because its box
    // is hidden and is never clicked.
    const QVariantMap onDisk = readBack(tables.path(QStringLiteral("sprzet.dbf"))).first();
    QCOMPARE(onDisk.value(QStringLiteral("NAME")).toString(), QStringLiteral("Door 1"));
    QCOMPARE(onDisk.value(QStringLiteral("EMULACJA")).toString(), QStringLiteral("True"));
    QCOMPARE(onDisk.value(QStringLiteral("PROX")).toString(), QStringLiteral("False"));
    QCOMPARE(onDisk.value(QStringLiteral("MIEJSCE")).toString(), QStringLiteral("hall"));
    // After Confirm the parameters are read-only again.
    QVERIFY(page.DBEdit3->isReadOnly());
    QVERIFY(page.DBCheckBox97->isReadOnly());
}

void TestReadersPage::nameKeepsTypedBlanksAndNoteTakesNoTab()
{
    ProgramTables tables;
    putReader(*tables.readers, 1, QStringLiteral("Door"));
    tables.readers->first();
    ReadersPage page(*tables.readers);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.SpeedButton1->click(); // "Edit"

    page.DBEdit3->setFocus();
    page.DBEdit3->selectAll();
    // selectAll makes the typed text replace "Door". The trailing blank of "Lift " is part of what
    // must survive the writes below.
    QTest::keyClicks(page.DBEdit3, QStringLiteral("Lift "));
    // The option box and the note write into the same record: the name stays as typed.
    QTest::mouseClick(page.DBCheckBox97, Qt::LeftButton);
    page.DBMemo3->setFocus();
    QTest::keyClicks(page.DBMemo3, QStringLiteral("hall"));
    QCOMPARE(page.DBEdit3->text(), QStringLiteral("Lift "));
    page.DBEdit3->setFocus();
    page.DBEdit3->end(false);
    // Appending after the kept blank gives "Lift B"; had the blank been trimmed when the box or
    // the note wrote the record, the name would read "LiftB".
    QTest::keyClicks(page.DBEdit3, QStringLiteral("B"));
    QCOMPARE(page.DBEdit3->text(), QStringLiteral("Lift B"));

    // Tab leaves the note instead of going into it.
    page.DBMemo3->setFocus();
    QTest::keyClick(page.DBMemo3, Qt::Key_Tab);
    // The note still reads "hall", so the Tab was not inserted as a character.
    QCOMPARE(page.DBMemo3->toPlainText(), QStringLiteral("hall"));
    QVERIFY(page.focusWidget() != page.DBMemo3);

    page.SpeedButton2->click(); // "Confirm" stores the reader
    // Confirm stores both the appended name and the note.
    const QVariantMap onDisk = readBack(tables.path(QStringLiteral("sprzet.dbf"))).first();
    QCOMPARE(onDisk.value(QStringLiteral("NAME")).toString(), QStringLiteral("Lift B"));
    QCOMPARE(onDisk.value(QStringLiteral("MIEJSCE")).toString(), QStringLiteral("hall"));
}

void TestReadersPage::addGivesLowestFreeNumber_data()
{
    QTest::addColumn<QList<int>>("numbers");
    // Each row lists the reader numbers already stored and the numbers that successive Adds must
    // give.
    QTest::addColumn<QList<int>>("added"); // numbers of successive "Add"s
    QTest::newRow("empty table") << QList<int>{} << QList<int>{1, 2};
    // Add takes the lowest number not in use. With 1, 2, 4 the first Add fills the gap with 3; the
    // second finds 1 to 4 taken and gives 5. With 5, 1 the gaps 2, 3 and 4 come first, then 6.
    QTest::newRow("1, 2, 4") << QList<int>{1, 2, 4} << QList<int>{3, 5};
    QTest::newRow("out of order 5, 1") << QList<int>{5, 1} << QList<int>{2, 3, 4, 6};
}

void TestReadersPage::addGivesLowestFreeNumber()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, added);
    ProgramTables tables;
    for (int number : numbers)
        putReader(*tables.readers, number, QStringLiteral("R%1").arg(number), 7);
    tables.readers->first();
    ReadersPage page(*tables.readers);
    // Button6 is disabled while the page is confirmed, and clicking a disabled button does
    // nothing, so the page is switched to Edit first.
    page.SpeedButton1->click();

    for (int expected : added) {
        page.Button6->click();
        QCOMPARE(tables.readers->fieldByName(QStringLiteral("ID_czyt")).asInteger(), expected);
        // However small its number, the added reader is appended as the last record rather than
        // sorted into place.
        QCOMPARE(tables.readers->recNo(), tables.readers->recordCount());
    }

    const QList<QVariantMap> onDisk = readBack(tables.path(QStringLiteral("sprzet.dbf")));
    QCOMPARE(onDisk.size(), numbers.size() + added.size());
    for (int i = 0; i < added.size(); ++i) {
        // Added rows follow the stored ones on disk in the order they were added. Each has the
        // name "Reader n", time 2, both flags false and an empty MIEJSCE.
        const QVariantMap &row = onDisk.at(numbers.size() + i);
        QCOMPARE(row.value(QStringLiteral("ID_CZYT")).toString(), QString::number(added.at(i)));
        QCOMPARE(row.value(QStringLiteral("NAME")).toString(), QStringLiteral("Reader %1").arg(added.at(i)));
        QCOMPARE(row.value(QStringLiteral("TIME")).toString(), QStringLiteral("2"));
        QCOMPARE(row.value(QStringLiteral("PROX")).toString(), QStringLiteral("False"));
        QCOMPARE(row.value(QStringLiteral("EMULACJA")).toString(), QStringLiteral("False"));
        QCOMPARE(row.value(QStringLiteral("MIEJSCE")).toString(), QString());
    }
    QCOMPARE(page.DBEdit3->text(), QStringLiteral("Reader %1").arg(added.last()));
    // The grid's current row follows the table to the last added reader.
    QCOMPARE(page.DBGrid3->currentIndex().row(), tables.readers->recordCount() - 1);
    QVERIFY(!page.DBCheckBox98->isChecked());
}

void TestReadersPage::addRefusesNinetySeventhReader()
{
    ProgramTables tables;
    // Filling from 96 down to 1 takes every number from 1 to 96, so the lowest free number would
    // be 97. It also leaves reader 96 as the first record, which shows below that the refused Add
    // did not move the table.
    for (int number = 96; number >= 1; --number)
        putReader(*tables.readers, number, QStringLiteral("R%1").arg(number));
    tables.readers->first();
    ReadersPage page(*tables.readers);
    page.SpeedButton1->click();
    MessageRecorder messages;

    page.Button6->click();

    // Exactly one error box appears, and neither the table nor sprzet.dbf grows.
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes.first().text, QStringLiteral("The maximum quantity of readers this 96."));
    QCOMPARE(messages.boxes.first().caption, QStringLiteral("Error"));
    QCOMPARE(tables.readers->recordCount(), 96);
    QCOMPARE(readBack(tables.path(QStringLiteral("sprzet.dbf"))).size(), 96);
    QCOMPARE(tables.readers->fieldByName(QStringLiteral("ID_CZYT")).asInteger(), 96);
    // After the refusal the table's controls are enabled again, so the page still shows reader 96.
    QVERIFY(!tables.readers->controlsDisabled());
    QCOMPARE(page.DBEdit4->text(), QStringLiteral("96"));
}

void TestReadersPage::removeDeletesCurrentReader()
{
    ProgramTables tables;
    putReader(*tables.readers, 1, QStringLiteral("Door"));
    putReader(*tables.readers, 2, QStringLiteral("Gate"));
    tables.readers->first();
    ReadersPage page(*tables.readers);
    page.SpeedButton1->click();

    // Removing the first of two readers deletes it from the file at once and leaves the table on
    // the next reader, "Gate".
    page.Button8->click();
    QCOMPARE(currentText(*tables.readers, QStringLiteral("NAME")), QStringLiteral("Gate"));
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("sprzet.dbf")), QStringLiteral("NAME")),
             QStringList{QStringLiteral("Gate")});
    // The second click empties the table. The third meets an empty table and must do nothing,
    // leaving the name edit blank.
    page.Button8->click();
    page.Button8->click(); // empty: nothing happens
    QVERIFY(tables.readers->isEmpty());
    QCOMPARE(page.DBEdit3->text(), QString());
}

void TestReadersPage::hintsRenewOnlyAtConfirm()
{
    ProgramTables tables;
    putReader(*tables.readers, 1, QStringLiteral("Door"));
    putReader(*tables.readers, 3, QStringLiteral("Gate"));
    putReader(*tables.readers, 7, QStringLiteral("Lift"));
    tables.readers->first();
    Pages pages(tables);
    ReadersPage &page = pages.readers;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // box(n) of the Groups page carries reader n's name as its tool tip, filled when Pages was
    // built.
    QCOMPARE(pages.groups.box(3)->toolTip(), QStringLiteral("Gate"));
    page.SpeedButton1->click();

    // Grid row 1 is reader 3 before the removal and reader 7 after it, so the two clicks remove 3
    // and then select 7.
    clickRow(page.DBGrid3, 1);
    page.Button8->click(); // reader 3
    clickRow(page.DBGrid3, 1);
    QCOMPARE(page.DBEdit4->text(), QStringLiteral("7"));
    page.DBEdit3->setFocus();
    page.DBEdit3->selectAll();
    QTest::keyClicks(page.DBEdit3, QStringLiteral("Lift B"));
    // Neither the removal nor the rename has reached the hints yet.
    QCOMPARE(pages.groups.box(3)->toolTip(), QStringLiteral("Gate"));
    QCOMPARE(pages.groups.box(7)->toolTip(), QStringLiteral("Lift"));

    // Confirm runs the hint callback: reader 1 is unchanged, the removed reader 3 is reported as
    // "Lack in system", and reader 7 shows its new name.
    page.SpeedButton2->click();

    QCOMPARE(pages.groups.box(1)->toolTip(), QStringLiteral("Door"));
    QCOMPARE(pages.groups.box(3)->toolTip(), QStringLiteral("Lack in system"));
    QCOMPARE(pages.groups.box(7)->toolTip(), QStringLiteral("Lift B"));
}

void TestReadersPage::confirmEndsOnFirstReader()
{
    ProgramTables tables;
    putReader(*tables.readers, 1, QStringLiteral("Door"));
    putReader(*tables.readers, 2, QStringLiteral("Gate"));
    tables.readers->last();
    Pages pages(tables);
    pages.readers.show();
    pages.readers.SpeedButton1->click();
    // The table is moved directly rather than through the grid, and the name edit still follows it
    // to "Gate".
    tables.readers->last();
    QCOMPARE(pages.readers.DBEdit3->text(), QStringLiteral("Gate"));

    // Confirm ends on reader 1 whatever record was current, and the grid's current row follows to
    // 0.
    pages.readers.SpeedButton2->click();

    QCOMPARE(tables.readers->recNo(), 1);
    QCOMPARE(pages.readers.DBEdit3->text(), QStringLiteral("Door"));
    QCOMPARE(pages.readers.DBGrid3->currentIndex().row(), 0);
}

void TestReadersPage::relayTimeFromListOrTyped()
{
    ProgramTables tables;
    putReader(*tables.readers, 1, QStringLiteral("Door"));
    tables.readers->first();
    ReadersPage page(*tables.readers);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The relay time list holds 26 entries, and the last is "200".
    QCOMPARE(page.DBComboBox1->count(), 26);
    QCOMPARE(page.DBComboBox1->itemText(25), QStringLiteral("200"));
    page.SpeedButton1->click();

    const int last = page.DBComboBox1->count() - 1;
    page.DBComboBox1->setCurrentIndex(last);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand to act as a pick from the list.
    emit page.DBComboBox1->activated(last);
    QCOMPARE(tables.readers->state(), Table::State::Edit);
    page.SpeedButton2->click();
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("sprzet.dbf")), QStringLiteral("TIME")),
             QStringList{QStringLiteral("200")});

    page.SpeedButton1->click();
    page.DBComboBox1->setFocus();
    page.DBComboBox1->lineEdit()->selectAll();
    // Typing into the combo's line edit also puts the record in Edit state. Confirm stores the
    // typed 35 and the grid's second column shows it.
    QTest::keyClicks(page.DBComboBox1->lineEdit(), QStringLiteral("35"));
    QCOMPARE(tables.readers->state(), Table::State::Edit);
    page.SpeedButton2->click();
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("sprzet.dbf")), QStringLiteral("TIME")),
             QStringList{QStringLiteral("35")});
    QCOMPARE(page.DBGrid3->tableModel()->text(0, 1), QStringLiteral("35"));
}

void TestReadersPage::typedRelayTimeIsStoredAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    // The list holds 1, 10, 100, 120, 20, 200: a typed number that begins one of them stays as typed.
    QTest::newRow("prefix of 10, 100, 120") << QStringLiteral("1");
    QTest::newRow("prefix of 120") << QStringLiteral("12");
    QTest::newRow("prefix of 20, 200") << QStringLiteral("2");
    QTest::newRow("in no entry") << QStringLiteral("35");
}

void TestReadersPage::typedRelayTimeIsStoredAsTyped()
{
    QFETCH(QString, typed);
    ProgramTables tables;
    // The reader starts at time 5, so every typed row is a change.
    putReader(*tables.readers, 1, QStringLiteral("Door"), 5);
    tables.readers->first();
    ReadersPage page(*tables.readers);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.SpeedButton1->click();

    page.DBComboBox1->setFocus();
    page.DBComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(page.DBComboBox1->lineEdit(), typed);
    // Return must not complete the text to a list entry it begins. The combo and the file keep
    // exactly what was typed, for example "12" rather than "120".
    QTest::keyClick(page.DBComboBox1->lineEdit(), Qt::Key_Return);

    QCOMPARE(page.DBComboBox1->currentText(), typed);
    page.SpeedButton2->click();
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("sprzet.dbf")), QStringLiteral("TIME")),
             QStringList{typed});
}

void TestReadersPage::relayTimeNotWholeNumberIsRefused()
{
    ProgramTables tables;
    putReader(*tables.readers, 1, QStringLiteral("Door"), 5);
    tables.readers->first();
    ReadersPage page(*tables.readers);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.SpeedButton1->click();
    MessageRecorder messages;

    page.DBComboBox1->setFocus();
    page.DBComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(page.DBComboBox1->lineEdit(), QStringLiteral("1x"));
    QTest::keyClick(page.DBComboBox1->lineEdit(), Qt::Key_Return);

    // "1x" is not a whole number: Return shows one critical box, the combo falls back to the
    // stored 5, and the field keeps 5.
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes.first().text, QStringLiteral("'1x' is not a valid integer value."));
    QCOMPARE(messages.boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(page.DBComboBox1->currentText(), QStringLiteral("5"));
    QCOMPARE(tables.readers->fieldByName(QStringLiteral("TIME")).asInteger(), 5);

    page.SpeedButton2->click();
    // Confirm then shows no second box and stores the unchanged 5.
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(columnOnDisk(tables.path(QStringLiteral("sprzet.dbf")), QStringLiteral("TIME")),
             QStringList{QStringLiteral("5")});
}

void TestReadersPage::optionsBoxControlsArePresent()
{
    ProgramTables tables;
    // The edit is made without a parent. The page adopts it as Edit2 inside GroupBox1, and Qt
    // deletes it along with that box.
    auto *shared = new QLineEdit; // the window's own "Old code" edit
    ReadersPage page(*tables.readers, shared);
    page.show();
    QCOMPARE(page.Edit2, shared);
    QCOMPARE(shared->parentWidget(), page.GroupBox1);
    QCOMPARE(page.GroupBox1->title(), QStringLiteral("Options"));
    QCOMPARE(page.GroupBox3->title(), QStringLiteral("Reader parameters  "));
    // The first radio button is checked from the start, and in that state Edit2 and Label17 stay
    // hidden.
    QVERIFY(page.RadioButton1->isChecked());
    QCOMPARE(page.RadioButton3->text(), QStringLiteral("New reader"));
    QCOMPARE(page.RadioButton2->text(), QStringLiteral("Change system code"));
    QVERIFY(!page.Edit2->isVisible());
    QVERIFY(!page.Label17->isVisible());
    QCOMPARE(page.Label17->text(), QStringLiteral("Old code"));
    QCOMPARE(page.CheckBox1->text(), QStringLiteral("Clear memory of lost cards"));
    QCOMPARE(page.Button12->text(), QStringLiteral("Save to card"));
    QCOMPARE(page.DBCheckBox97->text(), QStringLiteral("User's ID on COM port"));
    QCOMPARE(page.DBCheckBox98->text(), QStringLiteral("Additional informing in standard PROX "));
}

// QTEST_MAIN builds main for this class. The moc output is included here because the Q_OBJECT
// class is declared in this file; slots defined further down still belong to it.
QTEST_MAIN(TestReadersPage)
#include "TestReadersPage.moc"

void TestReadersPage::disabledParametersStayReadable_data()
{
    QTest::addColumn<bool>("editing");
    // The check runs once per mode, since the page colours its controls differently in each mode.
    QTest::newRow("confirmed") << false;
    QTest::newRow("editing") << true;
}

// The user role disables the reader parameters; their texts still read on each colour of the page.
void TestReadersPage::disabledParametersStayReadable()
{
    QFETCH(bool, editing);
    ProgramTables tables;
    putReader(*tables.readers, 47, QStringLiteral("Door"), 15);
    tables.readers->first();
    ReadersPage page(*tables.readers);
    if (editing)
        page.SpeedButton1Click();
    // Disabling the group box disables the parameter controls inside it, so the checks below see
    // the disabled palette.
    page.GroupBox3->setEnabled(false);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.DBEdit4->text(), QStringLiteral("47"));

    for (QWidget *control : std::initializer_list<QWidget *>{page.DBEdit4, page.DBEdit3, page.DBComboBox1})
        QVERIFY2(disabledPaletteContrast(control) >= 4.5, qPrintable(control->objectName()));
    for (QWidget *control : std::initializer_list<QWidget *>{page.DBEdit4, page.DBEdit3}) {
        const double contrast = renderedTextContrast(control);
        QVERIFY2(contrast >= 4.5,
                 qPrintable(QStringLiteral("%1: %2").arg(control->objectName()).arg(contrast)));
    }
}

void TestReadersPage::screenReadersMeetNamesValuesAndClicks()
{
    ProgramTables tables;
    putReader(*tables.readers, 1, QStringLiteral("Door"), 15);
    tables.readers->first();
    Pages pages(tables);
    ReadersPage &page = pages.readers;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // The relay time combo must carry an accessible name and report the reader's stored time, 15,
    // as its value.
    QCOMPARE(accessibleName(page.DBComboBox1), QStringLiteral("Relay time"));
    QCOMPARE(accessibleValue(page.DBComboBox1), QStringLiteral("15"));

    // The helper gets a button, a handler that first puts the page in the other mode, and a check
    // that the button's action took effect: Add enabled after Edit, a read-only name after
    // Confirm.
    verifyEveryActionClicks(
        page.SpeedButton1, [&] { page.SpeedButton2Click(); }, [&] { return page.Button6->isEnabled(); });
    // A failure in the first check ends the test, so the second check does not run on a page left
    // in an unknown mode.
    if (QTest::currentTestFailed())
        return;
    verifyEveryActionClicks(
        page.SpeedButton2, [&] { page.SpeedButton1Click(); }, [&] { return page.DBEdit3->isReadOnly(); });
}
