/*
 * Shows the rights overview as a grid of groups by readers. A cell is green where the group grants
 * the reader. It is red with a white count where the group's users' cards open a reader the group
 * does not grant, and red wins over green. Both sources are held by pointer, not owned, and each
 * setter resets the model.
 */
#include "overview/RightsGridModel.h"

#include "overview/CardsOutThere.h"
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

void RightsGridModel::setDeniedByCards(const DeniedByCards *byCards)
{
    beginResetModel();
    m_byCards = byCards;
    endResetModel();
}

int RightsGridModel::rowCount(const QModelIndex &parent) const
{
    // Without an overview, the grid has no rows and no columns.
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
    // Columns count from 0 but readers count from 1, so column 0 is reader 1, also for the denied
    // lookup.
    const int reader = index.column() + 1;
    const bool granted = m_overview->granted(index.row(), reader);
    // Without card data every count is 0, so only granted cells are coloured.
    const int denied = m_byCards ? m_byCards->at(index.row(), reader) : 0;
    switch (role) {
    case Qt::DisplayRole:
        // A cell stays blank unless its count is positive.
        return denied > 0 ? QVariant(denied) : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        if (denied > 0)
            return QBrush(QColor(0xc6, 0x28, 0x28));
        return granted ? QBrush(QColor(0x2e, 0x8b, 0x57)) : QVariant();
    case Qt::ForegroundRole:
        return denied > 0 ? QBrush(Qt::white) : QVariant();
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        QString text = QStringLiteral("%1, reader %2 (%3): %4")
                           .arg(m_overview->group(index.row()).name)
                           .arg(reader)
                           .arg(m_overview->readerName(reader),
                                granted ? QStringLiteral("may pass") : QStringLiteral("may not pass"));
        if (denied > 0)
            text += QStringLiteral("; %1 of its users' cards open it").arg(denied);
        return text;
    }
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
        // Row headers show the group's name and its user count, such as "name (4)".
        return QStringLiteral("%1 (%2)").arg(group.name).arg(group.users.size());
    }
    return {};
}
