#pragma once

#include "stale/StaleCards.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

// One of the two lists of the "Cards to rewrite" window over the lists and the tables now, narrowed
// by a filter (number, surname, name and groups; case and Polish letters ignored). The holders
// whose card opens a reader the tables deny stand out in bold on red.
class StaleListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class List { Holders, Gone };

    StaleListModel(List list, QObject *parent = nullptr);

    // Both must outlive their use; nullptr empties the list.
    void setLists(const stale::Lists *lists, const RightsOverview *now);
    void setFilter(const QString &text);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int totalCount() const { return int(m_search.size()); }
    // The position in the lists of a row shown.
    int entryAt(int row) const { return m_shown[size_t(row)]; }
    // The row showing an entry, -1 when the filter hides it.
    int rowOf(int entry) const;
    qint64 numberAt(int row) const;
    QStringList headerTitles() const;

private:
    QString text(int entry, int column) const;
    void applyFilter();

    List m_list;
    const stale::Lists *m_lists = nullptr;
    const RightsOverview *m_now = nullptr;
    std::vector<QString> m_search; // folded search text of each entry
    std::vector<int> m_shown;
    QString m_filter; // folded
};
