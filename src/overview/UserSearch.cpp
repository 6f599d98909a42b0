/*
 * Folds every user's number, surname, name and group into one string, each field closed by a
 * separator, with m_starts marking where each user's part begins. narrow folds the query, then
 * lists all users, filters the previous matches or scans the whole string; each way refills
 * m_matches in table order, and narrow returns that list.
 */
#include "overview/UserSearch.h"

#include "overview/TableColumns.h"
#include "platform/base/TextFold.h"
#include "platform/dbase/Table.h"

#include <QStringMatcher>

namespace {
// Ends each field of a user, so that a text never matches across two fields or two users; no one
// types it.
constexpr QChar FieldSeparator(0x1f);
} // namespace

void UserSearch::load(const Table &users)
{
    const int number = columns::requiredPosition(users, QStringLiteral("NUMBER"));
    const int surname = columns::requiredPosition(users, QStringLiteral("SURNAME"));
    const int name = columns::requiredPosition(users, QStringLiteral("NAME"));
    const int group = columns::requiredPosition(users, QStringLiteral("GROUP"));
    std::vector<UserEntry> entries;
    const int count = users.recordCount();
    entries.reserve(static_cast<size_t>(count));
    for (int recNo = 1; recNo <= count; ++recNo) {
        entries.push_back({columns::numberAt(users, recNo, number), columns::textAt(users, recNo, surname),
                           columns::textAt(users, recNo, name), columns::textAt(users, recNo, group)});
    }
    setUsers(std::move(entries));
}

void UserSearch::setUsers(std::vector<UserEntry> users)
{
    m_users = std::move(users);
    m_folded.clear();
    // Only a capacity guess; longer parts still append, just with a reallocation.
    m_folded.reserve(static_cast<qsizetype>(m_users.size()) * 48);
    m_starts.clear();
    m_starts.reserve(m_users.size() + 1);
    for (const UserEntry &user : m_users) {
        m_starts.push_back(m_folded.size());
        m_folded.append(QString::number(user.number));
        m_folded.append(FieldSeparator);
        textfold::appendFolded(user.surname, m_folded);
        m_folded.append(FieldSeparator);
        textfold::appendFolded(user.name, m_folded);
        m_folded.append(FieldSeparator);
        textfold::appendFolded(user.group, m_folded);
        m_folded.append(FieldSeparator);
    }
    // The closing entry lets found and scanAll read m_starts[i + 1] for the last user too.
    m_starts.push_back(m_folded.size());
    m_text.clear();
    matchAll();
}

bool UserSearch::found(int index, QStringView foldedText) const
{
    const auto at = static_cast<size_t>(index);
    return QStringView(m_folded).sliced(m_starts[at], m_starts[at + 1] - m_starts[at]).contains(foldedText);
}

void UserSearch::matchAll()
{
    m_matches.resize(m_users.size());
    for (size_t index = 0; index < m_users.size(); ++index)
        m_matches[index] = static_cast<int>(index);
}

void UserSearch::scanAll()
{
    m_matches.clear();
    const QStringMatcher matcher(m_text);
    size_t user = 0;
    qsizetype from = 0;
    // Hits come in ascending order, so user only moves forward; after a hit the search resumes at
    // the next user's start, so each user is listed once, in table order. With starts {0, 10, 25,
    // 40} a hit at 12 selects user 1 and resumes at 25.
    for (qsizetype at = matcher.indexIn(m_folded, from); at >= 0; at = matcher.indexIn(m_folded, from)) {
        while (m_starts[user + 1] <= at)
            ++user;
        m_matches.push_back(static_cast<int>(user));
        from = m_starts[user + 1];
    }
}

const std::vector<int> &UserSearch::narrow(QStringView text)
{
    m_nextText.resize(0);
    textfold::appendFolded(text, m_nextText);
    // A query that folds to the same text, such as one differing only in letter case, keeps the
    // matches as they are.
    if (m_nextText == m_text)
        return m_matches;
    // A longer text keeps only some of the previous matches: when they are few, test just those.
    const bool fewToNarrow = m_nextText.contains(m_text) && m_matches.size() * 8 < m_users.size();
    std::swap(m_text, m_nextText);
    if (m_text.isEmpty())
        matchAll();
    else if (fewToNarrow)
        std::erase_if(m_matches, [this](int index) { return !found(index, m_text); });
    else
        scanAll();
    return m_matches;
}
