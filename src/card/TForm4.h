#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class DataSource;
class QPushButton;

// The card information window: the users table's current record (name, surname, group, stored
// duplicate index, card number) and, in Label1, the duplicate index of the last card read; a seventh
// row tells the status of that card in the card register. Shown
// without being modal by a successful card read; "Close" hides it.
class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    // The data-bound rows show the current record of this source's table (the users table's
    // DataSource1) from now on; nullptr: none. While the window is hidden they are brought up to
    // date when it is shown.
    void setDataSource(DataSource *users);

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

    // Below the six rows: what the card register says about the last card read ("current card",
    // "replaced by duplicate n", "withdrawn", "not in the card register"); empty until a card was read
    // with the register at hand.
    QLabel *CardStatus1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCurrentUser();

    QPointer<DataSource> m_users;
    QMetaObject::Connection m_usersConnection;
};
