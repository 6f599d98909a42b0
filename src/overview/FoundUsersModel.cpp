/*
 * Shows the matches of a UserSearch as a four-column table. Each row indexes the search's match
 * list, which in turn points at user entries, so the model holds no copies and must be reset
 * whenever the search changes.
 */
#include "overview/FoundUsersModel.h"

#include "overview/UserSearch.h"

FoundUsersModel::FoundUsersModel(UserSearch &search, QObject *parent)
    : QAbstractTableModel(parent), m_search(search)
{}

void FoundUsersModel::narrow(QStringView text)
{
    // The reset brackets the narrowing, so views never read matches while the list is being
    // replaced.
    beginResetModel();
    m_search.narrow(text);
    endResetModel();
}

void FoundUsersModel::reset()
{
    // An empty reset tells views that the search under them was loaded again.
    beginResetModel();
    endResetModel();
}

qint64 FoundUsersModel::numberAt(int row) const
{
    // row must lie within the matches; it is not bounds-checked here.
    return m_search.user(m_search.matches()[static_cast<size_t>(row)]).number;
}

int FoundUsersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_search.matches().size());
}

int FoundUsersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FoundUsersModel::data(const QModelIndex &index, int role) const
{
    // Only display text is given, and rows beyond the match count get nothing.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const UserEntry &user = m_search.user(m_search.matches()[static_cast<size_t>(index.row())]);
    switch (index.column()) {
    case NumberColumn:
        return user.number;
    case SurnameColumn:
        return user.surname;
    case NameColumn:
        return user.name;
    case GroupColumn:
        return user.group;
    default:
        return {};
    }
}

QVariant FoundUsersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
    case NumberColumn:
        return QStringLiteral("Number");
    case SurnameColumn:
        return QStringLiteral("Surname");
    case NameColumn:
        return QStringLiteral("Name");
    case GroupColumn:
        return QStringLiteral("Group");
    default:
        return {};
    }
}
