#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class Table;

// The card information window: the users table's current record (name, surname, group, stored
// duplicate index, card number) and, in Label1, the duplicate index of the last card read. Shown
// without being modal by a successful card read; "Close" hides it.
class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    // The data-bound rows follow this table's current record from now on (nullptr: none).
    void setUsersTable(Table *users);

    // "Close".
    void Button1Click();

    QLabel *Label1 = nullptr; // the card's duplicate index, "0" until a card was read
    QPushButton *Button1 = nullptr;

    // The data-bound values of rows 1 to 4 and 6: NAME, SURNAME, GROUP, INDEX, NUMBER.
    QLabel *DBText1 = nullptr;
    QLabel *DBText2 = nullptr;
    QLabel *DBText3 = nullptr;
    QLabel *DBText4 = nullptr;
    QLabel *DBText5 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCurrentUser();
    void centreOnScreen();

    Table *m_users = nullptr;
    QMetaObject::Connection m_usersConnection;
};
