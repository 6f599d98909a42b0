/*
 * Builds a two-level tree for one reader. The top rows are the groups that grant it, taken from
 * groupsGranting, and each group's children are its users. show resets the model and totals the
 * users of those groups. The internal id tells the two levels apart, so parent can be rebuilt
 * without storing nodes.
 */
#include "overview/PassersModel.h"

#include "overview/RightsOverview.h"
#include "overview/Wording.h"

// A group row has internal id 0; a user row carries its group row plus one.

PassersModel::PassersModel(QObject *parent) : QAbstractItemModel(parent) {}

void PassersModel::show(const RightsOverview *overview, int reader)
{
    beginResetModel();
    m_overview = overview;
    // A null overview leaves no groups, so the loop below does nothing and userTotal stays 0.
    m_groups = overview ? overview->groupsGranting(reader) : std::vector<int>{};
    m_userTotal = 0;
    for (const int group : m_groups)
        m_userTotal += static_cast<int>(overview->group(group).users.size());
    endResetModel();
}

QModelIndex PassersModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    // For example, user row 3 under group row 2 gets internal id 3, and parent recovers group row
    // 2 from that id minus one.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
}

QModelIndex PassersModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int PassersModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_groups.size());
    // User rows, and columns other than 0, have no children, which keeps the tree two levels deep.
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return static_cast<int>(m_overview->group(m_groups[static_cast<size_t>(parent.row())]).users.size());
}

int PassersModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant PassersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    // Group rows show the name and a counted number of users. User rows show the number, two
    // blanks and the name from personName.
    if (index.internalId() == 0) {
        const RightsOverview::Group &group = m_overview->group(m_groups[static_cast<size_t>(index.row())]);
        return QStringLiteral("%1 (%2)").arg(
            group.name, wording::counted(static_cast<qsizetype>(group.users.size()), QStringLiteral("user"),
                                         QStringLiteral("users")));
    }
    const RightsOverview::Group &group = m_overview->group(m_groups[index.internalId() - 1]);
    const RightsOverview::User &user = m_overview->user(group.users[static_cast<size_t>(index.row())]);
    return QStringLiteral("%1  %2").arg(user.number).arg(wording::personName(user.surname, user.name));
}
