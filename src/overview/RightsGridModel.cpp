#include "overview/RightsGridModel.h"

#include "overview/RightsOverview.h"

#include <QBrush>
#include <QColor>

RightsGridModel::RightsGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void RightsGridModel::setOverview(const RightsOverview *overview)
{
    beginResetModel();
    m_overview = overview;
    endResetModel();
}

int RightsGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_overview ? 0 : m_overview->groupCount();
}

int RightsGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_overview ? 0 : RightsOverview::ReaderCount;
}

QVariant RightsGridModel::data(const QModelIndex &index, int role) const
{
    if (!m_overview || !index.isValid())
        return {};
    const int reader = index.column() + 1;
    const bool granted = m_overview->granted(index.row(), reader);
    switch (role) {
    case Qt::BackgroundRole:
        return granted ? QBrush(QColor(0x2e, 0x8b, 0x57)) : QVariant();
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, reader %2 (%3): %4")
            .arg(m_overview->group(index.row()).name)
            .arg(reader)
            .arg(m_overview->readerName(reader),
                 granted ? QStringLiteral("may pass") : QStringLiteral("may not pass"));
    default:
        return {};
    }
}

QVariant RightsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_overview)
        return {};
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return section + 1;
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Reader %1: %2").arg(section + 1).arg(m_overview->readerName(section + 1));
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const RightsOverview::Group &group = m_overview->group(section);
        return QStringLiteral("%1 (%2)").arg(group.name).arg(group.users.size());
    }
    return {};
}
