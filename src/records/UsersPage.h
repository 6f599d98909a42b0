#pragma once

#include "records/NewUserNumbers.h"

#include <QWidget>
#include <functional>

class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBMemo;
class DataSource;
class QCheckBox;
class QLabel;
class QPushButton;
class Table;

// The "Users" page: the register of card holders (users table) with its grid, the current user's
// fields, the group selector that keeps the groups table on the user's group, and the "Edit" /
// "Confirm" states. It also carries the card buttons of the user card, card reading and withdrawal
// card, whose handlers are connected by the window that owns the card work.
class UsersPage : public QWidget {
    Q_OBJECT
public:
    UsersPage(Table &users, Table &groups, QWidget *parent = nullptr);
    // The group selector lists the groups through the given source of the groups table, so that a
    // window showing the groups elsewhere keeps one data source per table.
    UsersPage(Table &users, DataSource &groupList, QWidget *parent = nullptr);

    // Handlers
    void SpeedButton4Click(); // "Edit"
    void SpeedButton3Click(); // "Confirm"
    void Button9Click();      // "Add"
    void Button7Click();      // "Remove"
    void DBEdit8Change();
    void DBEdit2Change();

    // The largest card number a user may have: the card code carries it in 16 bits.
    static constexpr qint64 LargestNumber = 65535;

    // Asked at each "Add" for the numbers a new user must not take (a card of that number is still
    // out there); unset, "Add" gives one more than the largest NUMBER.
    std::function<NumberCheck()> numberCheck;

    DataSource *DataSource1;
    DBGrid *DBGrid1;
    DBEdit *DBEdit8; // surname
    DBEdit *DBEdit2; // first name
    DBEdit *DBEdit5; // number of duplicates
    DBEdit *DBEdit1; // number in database
    DBLookupComboBox *DBLB2;
    DBMemo *DBMemo1;
    QPushButton *Button9;      // "Add"
    QPushButton *Button7;      // "Remove"
    QPushButton *SpeedButton4; // "Edit"
    QPushButton *SpeedButton3; // "Confirm"
    // Card work on the current user
    QPushButton *Button4; // "Program"
    QCheckBox *CBox2;     // " Duplicate card"
    QPushButton *Button2; // "Read"
    QPushButton *Button3; // "Delete withdrawal "

signals:
    // After each user added: the numbers passed over and why (empty when none was).
    void numbersReported(const QString &text);

private:
    UsersPage(Table &users, Table &groups, DataSource *groupList, QWidget *parent);
    void makeFieldsEditable();
    void storeTypedText(const DBEdit *edit);

    Table &m_users;
    Table &m_groups;
};
