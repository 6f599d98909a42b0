/*
 * Builds the Users page over the users table and binds its grid, edits, memo and group selector to
 * it through one data source, with a second source over the groups table for the selector's list.
 * The page moves between a confirmed state, with read-only fields and Add and Remove disabled, and
 * an edit state set by Edit and by Add through makeFieldsEditable. Add scans every user for the
 * largest NUMBER, asks NewUserNumbers for the next number the numberCheck allows, appends the
 * record and reports the numbers passed over. Typing into surname or first name rereads the users
 * table unless the change only shows another record.
 */
#include "records/UsersPage.h"

#include "platform/dbase/AppendRecord.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DBEdit.h"
#include "platform/dbcontrols/DBGrid.h"
#include "platform/dbcontrols/DBLookupComboBox.h"
#include "platform/dbcontrols/DBMemo.h"
#include "platform/dbcontrols/DataSource.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SystemColour.h"
#include "records/NewUserNumbers.h"
#include "records/PageWidgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

UsersPage::UsersPage(Table &users, Table &groups, QWidget *parent) : UsersPage(users, groups, nullptr, parent)
{}

// The source's table becomes m_groups, so Add reads the group name from the same table the
// selector browses.
UsersPage::UsersPage(Table &users, DataSource &groupList, QWidget *parent)
    : UsersPage(users, groupList.table(), &groupList, parent)
{}

UsersPage::UsersPage(Table &users, Table &groups, DataSource *groupList, QWidget *parent)
    : QWidget(parent), m_users(users), m_groups(groups)
{
    setObjectName(QStringLiteral("UsersPage"));
    setAccessibleName(QStringLiteral("Users"));
    DataSource1 = new DataSource(users, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // Made and owned by the page only when no source was passed in.
    if (!groupList)
        groupList = new DataSource(groups, this); // the group selector's list

    DBGrid1 = placeControl(new DBGrid(*DataSource1,
                                      {{QStringLiteral("NUMBER"), 83},
                                       {QStringLiteral("SURNAME"), 185},
                                       {QStringLiteral("NAME"), 153},
                                       {QStringLiteral("GROUP"), 194}},
                                      this),
                           QStringLiteral("DBGrid1"), QStringLiteral("Users"), QRect(4, 4, 665, 236));
    paintControl(DBGrid1, SystemColour::Silver);

    makeLabel(this, QStringLiteral("LabelSurname"), QStringLiteral("Surname"), QRect(8, 248, 185, 16));
    DBEdit8 = placeControl(new DBEdit(*DataSource1, QStringLiteral("SURNAME"), this),
                           QStringLiteral("DBEdit8"), QStringLiteral("Surname"), QRect(8, 264, 185, 21));
    makeLabel(this, QStringLiteral("LabelName"), QStringLiteral("Name"), QRect(200, 248, 153, 16));
    DBEdit2 = placeControl(new DBEdit(*DataSource1, QStringLiteral("NAME"), this), QStringLiteral("DBEdit2"),
                           QStringLiteral("Name"), QRect(200, 264, 153, 21));
    makeLabel(this, QStringLiteral("LabelGroup"), QStringLiteral("Group"), QRect(360, 248, 194, 16));
    DBLB2 = placeControl(
        new DBLookupComboBox(*DataSource1, QStringLiteral("GROUP"), *groupList, QStringLiteral("NAME"), this),
        QStringLiteral("DBLB2"), QStringLiteral("Group"), QRect(360, 264, 194, 21));

    makeLabel(this, QStringLiteral("LabelNumber"), QStringLiteral("Number in database "),
              QRect(8, 294, 120, 16));
    DBEdit1 =
        placeControl(new DBEdit(*DataSource1, QStringLiteral("NUMBER"), this), QStringLiteral("DBEdit1"),
                     QStringLiteral("Number in database "), QRect(8, 310, 120, 21));
    makeLabel(this, QStringLiteral("LabelDuplicates"), QStringLiteral("Number of duplicates "),
              QRect(136, 294, 130, 16));
    DBEdit5 = placeControl(new DBEdit(*DataSource1, QStringLiteral("INDEX"), this), QStringLiteral("DBEdit5"),
                           QStringLiteral("Number of duplicates "), QRect(136, 310, 120, 21));

    makeLabel(this, QStringLiteral("LabelNote"), QStringLiteral("Note: "), QRect(8, 340, 100, 16));
    DBMemo1 = placeControl(new DBMemo(*DataSource1, QStringLiteral("INFO"), this), QStringLiteral("DBMemo1"),
                           QStringLiteral("Note: "), QRect(8, 356, 345, 98));
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    CBox2 = placeControl(new QCheckBox(QStringLiteral(" Duplicate card"), this), QStringLiteral("CBox2"),
                         QStringLiteral(" Duplicate card"), QRect(362, 300, 150, 20));
    Button4 = makeButton(this, QStringLiteral("Button4"), QStringLiteral("Program"), QRect(362, 324, 90, 27));
    Button3 = makeButton(this, QStringLiteral("Button3"), QStringLiteral("Delete withdrawal "),
                         QRect(458, 324, 120, 27));
    Button2 = makeButton(this, QStringLiteral("Button2"), QStringLiteral("Read"), QRect(362, 358, 90, 27));

    SpeedButton4 =
        makeButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("Edit"), QRect(586, 264, 80, 27));
    SpeedButton3 =
        makeButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("Confirm"), QRect(586, 294, 80, 27));
    Button9 = makeButton(this, QStringLiteral("Button9"), QStringLiteral("Add"), QRect(586, 334, 80, 27));
    Button7 = makeButton(this, QStringLiteral("Button7"), QStringLiteral("Remove"), QRect(586, 364, 80, 27));
    pairEditConfirm(SpeedButton4, SpeedButton3);

    // The window starts in a form of the confirmed state in which surname, first name and note still
    // accept typing; the first "Confirm" makes them read-only.
    paintControl(DBEdit8, SystemColour::ActiveBorder);
    paintControl(DBEdit2, SystemColour::ActiveBorder);
    paintControl(DBMemo1, SystemColour::InactiveBorder);
    paintControl(DBLB2, SystemColour::InactiveBorder);
    // NUMBER and INDEX are never made editable here or in makeFieldsEditable, so only Add sets
    // them.
    DBLB2->setReadOnly(true);
    for (DBEdit *edit : {DBEdit5, DBEdit1}) {
        edit->setReadOnly(true);
        paintControl(edit, SystemColour::InactiveBorder);
    }
    // Add and Remove are enabled only by Edit and disabled again by Confirm.
    Button9->setEnabled(false);
    Button7->setEnabled(false);

    connect(SpeedButton4, &QPushButton::clicked, this, guarded([this] { SpeedButton4Click(); }));
    connect(SpeedButton3, &QPushButton::clicked, this, guarded([this] { SpeedButton3Click(); }));
    connect(Button9, &QPushButton::clicked, this, guarded([this] { Button9Click(); }));
    connect(Button7, &QPushButton::clicked, this, guarded([this] { Button7Click(); }));
    connect(DBEdit8, &DBEdit::Change, this, guarded([this] { DBEdit8Change(); }));
    connect(DBEdit2, &DBEdit::Change, this, guarded([this] { DBEdit2Change(); }));
}

// Shared by Edit and Add, so a record just appended can be typed into even when Edit was not
// pressed; it leaves the Add and Remove buttons as they are.
void UsersPage::makeFieldsEditable()
{
    for (QWidget *control : std::initializer_list<QWidget *>{DBEdit8, DBEdit2, DBMemo1, DBLB2})
        paintControl(control, SystemColour::Window);
    DBEdit8->setReadOnly(false);
    DBEdit2->setReadOnly(false);
    DBMemo1->setReadOnly(false);
    DBLB2->setReadOnly(false);
}

void UsersPage::SpeedButton4Click()
{
    SpeedButton4->setChecked(true);
    Button7->setEnabled(true);
    Button9->setEnabled(true);
    makeFieldsEditable();
}

void UsersPage::SpeedButton3Click()
{
    SpeedButton3->setChecked(true);
    m_users.refresh();
    Button7->setEnabled(false);
    Button9->setEnabled(false);
    paintControl(DBEdit8, SystemColour::ActiveBorder);
    paintControl(DBEdit2, SystemColour::ActiveBorder);
    // Unlike the starting state, Confirm also makes surname, first name and note read-only and
    // paints the group selector ActiveBorder.
    paintControl(DBLB2, SystemColour::ActiveBorder);
    paintControl(DBMemo1, SystemColour::InactiveBorder);
    DBEdit8->setReadOnly(true);
    DBEdit2->setReadOnly(true);
    DBMemo1->setReadOnly(true);
    DBLB2->setReadOnly(true);
}

void UsersPage::Button9Click()
{
    makeFieldsEditable();

    // The scan starts from the first record and stops at end of file, e.g. NUMBERs 3, 17 and 9
    // leave largest at 17; an empty table leaves it at 0.
    m_users.first();
    DetachedDisplay detached(m_users);
    qint64 largest = 0;
    // Taken once before the loop and read at each step as the table moves.
    const Field number = m_users.fieldByName(QStringLiteral("NUMBER"));
    while (!m_users.eof()) {
        largest = std::max(largest, number.asInteger());
        m_users.next();
    }
    detached.attach(); // the group selector applies its rule to the last user

    // Without a numberCheck a default NumberCheck is passed, so with the users above the next
    // number is 18.
    NewUserNumbers numbers(largest, numberCheck ? numberCheck() : NumberCheck{});
    const qint64 given = numbers.next();
    // Checked before anything is written, so a refused Add appends nothing and reports nothing;
    // with largest 65535 and nothing refused, the number 65536 is turned down.
    if (given > LargestNumber) {
        ShowMessage(QStringLiteral("The maximum quantity of users this 65535."), QStringLiteral("Error"));
        return;
    }
    // The group of the current groups record, which after attach follows the last user scanned;
    // with no groups, fieldByName is not called and a null string is written to GROUP.
    const QString group =
        m_groups.isEmpty() ? QString() : m_groups.fieldByName(QStringLiteral("NAME")).asString();
    appendRecord(m_users, [&] {
        m_users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(given);
        // A new user starts with no duplicates.
        m_users.fieldByName(QStringLiteral("INDEX")).setAsInteger(0);
        m_users.fieldByName(QStringLiteral("GROUP")).setAsString(group);
    });
    // Emitted only after the append, once per user added.
    emit numbersReported(numbers.report());
}

void UsersPage::Button7Click()
{
    // At end of file, including on an empty table, there is no current record to delete, so
    // nothing happens.
    if (!m_users.eof())
        m_users.deleteRecord();
}

void UsersPage::storeTypedText(const DBEdit *edit)
{
    // Each keystroke is stored at the moment it is typed. A change that only shows another record
    // needs no rereading: the program holds its tables locked, so the file cannot have changed.
    if (edit->showingRecord())
        return;
    // Otherwise the users table is refreshed so the grid shows the text just stored.
    m_users.refresh();
}

void UsersPage::DBEdit8Change()
{
    storeTypedText(DBEdit8);
}

void UsersPage::DBEdit2Change()
{
    storeTypedText(DBEdit2);
}
