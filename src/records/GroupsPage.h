#pragma once

#include <QWidget>
#include <array>
#include <functional>

class DBCheckBox;
class DBEdit;
class DBGrid;
class DBMemo;
class DataSource;
class QLabel;
class QPushButton;
class QWidget;
class Table;

// The "Groups" page: the groups with their names, notes and 96 reader rights, one check box per
// right with its reader's name as hint, and the "Edit" / "Confirm" states. Removing a group marks
// the users of groups that no longer exist.
class GroupsPage : public QWidget {
    Q_OBJECT
public:
    GroupsPage(Table &groups, Table &users, Table &readers, QWidget *parent = nullptr);

    // Handlers
    void SpeedButton5Click(); // "Edit"
    void SpeedButton6Click(); // "Confirm"
    void Button1Click();      // "Add"
    void Button10Click();     // "Remove"
    void Button13Click();     // "Full access "
    void Button14Click();     // "No access"

    // Sets the hint of every right box from the readers table: box n names the reader numbered n,
    // or says "Lack in system". Leaves the readers table on its first reader.
    void FillReaderHints();

    // Called before "Remove" rewrites the users of the removed group, while nothing has changed yet;
    // when it throws, nothing is removed. The program takes an automatic backup there.
    std::function<void()> beforeManyChanges;

    DBCheckBox *box(int reader) const { return m_boxes.at(reader - 1); } // 1..96

    static constexpr int ReaderCount = 96;
    static const QString LackOfAssignment; // "Lack of assignment!"
    static const QString LackInSystem;     // "Lack in system"

    DataSource *DataSource3;
    DBGrid *DBGrid2;
    DBEdit *DBEdit6; // name
    DBMemo *DBMemo2; // note
    QWidget *RightsPanel;
    QPushButton *Button1;      // "Add"
    QPushButton *Button10;     // "Remove"
    QPushButton *Button13;     // "Full access "
    QPushButton *Button14;     // "No access"
    QPushButton *SpeedButton5; // "Edit"
    QPushButton *SpeedButton6; // "Confirm"

private:
    void setRightsEditable(bool editable);
    void setAllRights(bool granted);

    Table &m_groups;
    Table &m_users;
    Table &m_readers;
    std::array<DBCheckBox *, ReaderCount> m_boxes{};
};
