#include "overview/UserSearch.h"

#include "overview/TableColumns.h"
#include "overview/TextFold.h"
#include "platform/dbase/Table.h"

namespace {
// Stands between two fields of a user, so that a text never matches across them; no one can type it.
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
    }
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

const std::vector<int> &UserSearch::narrow(QStringView text)
{
    m_nextText.resize(0);
    textfold::appendFolded(text, m_nextText);
    if (m_nextText == m_text)
        return m_matches;
    const bool narrower = m_nextText.contains(m_text);
    std::swap(m_text, m_nextText);
    if (!narrower)
        matchAll();
    if (m_text.isEmpty())
        return m_matches;
    std::erase_if(m_matches, [this](int index) { return !found(index, m_text); });
    return m_matches;
}
