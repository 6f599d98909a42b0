#pragma once

#include <QString>
#include <QStringView>
#include <vector>

class Table;

// One user as the search shows it.
struct UserEntry {
    qint64 number = 0;
    QString surname;
    QString name;
    QString group;
};

// The users of the users table, searched by a text that their number, surname, name or group
// contains, letter case and diacritics ignored. Loading folds every user's four fields once into
// one buffer; each search then scans it and refills one list of matches, so a keystroke allocates
// next to nothing. A text that extends the previous one and left few matches tests only those.
class UserSearch {
public:
    // Reads NUMBER, SURNAME, NAME and GROUP of every user in table order, without moving the
    // cursor. A missing field is the table layer's error (PlatformError); nothing changes then.
    void load(const Table &users);
    void setUsers(std::vector<UserEntry> users);

    // The indexes of the users the text finds, in table order: all users for an empty text.
    const std::vector<int> &narrow(QStringView text);
    const std::vector<int> &matches() const { return m_matches; }

    int userCount() const { return static_cast<int>(m_users.size()); }
    const UserEntry &user(int index) const { return m_users[static_cast<size_t>(index)]; }

private:
    bool found(int index, QStringView foldedText) const;
    void matchAll();
    void scanAll();

    std::vector<UserEntry> m_users;
    QString m_folded;                // each user's folded fields, one after the other
    std::vector<qsizetype> m_starts; // where each user's part starts; one more entry at the end
    QString m_text;                  // the folded text of the last search
    QString m_nextText;
    std::vector<int> m_matches;
};
