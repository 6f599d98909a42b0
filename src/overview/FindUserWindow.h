#pragma once

#include "overview/UserSearch.h"

#include <QWidget>

class FoundUsersModel;
class QLabel;
class QLineEdit;
class QTableView;
class Table;

// "Find user": a text field over the list of users. Typing narrows the list to the users whose
// number, surname, name or group contain the text (letter case and diacritics ignored); Up and
// Down in the text field move the list's selection; Enter, or a double click on a row, chooses the
// user. The window only reads the users table; it reads it again when shown, and when it becomes
// active after the table changed.
class FindUserWindow : public QWidget {
    Q_OBJECT
public:
    explicit FindUserWindow(const Table &users, QWidget *parent = nullptr);

    // Reads the users table again and applies the text to it.
    void reload();
    qint64 selectedNumber() const; // -1 when no row is selected

    QLineEdit *SearchText;
    QTableView *UserList;
    QLabel *FoundCount;

signals:
    void userChosen(qint64 number);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void narrow();
    void chooseSelected();
    void selectFirstRow();

    const Table &m_users;
    UserSearch m_search;
    FoundUsersModel *m_model;
    bool m_stale = true;
    bool m_choosing = false;
};
