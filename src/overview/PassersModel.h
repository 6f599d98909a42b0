#pragma once

#include <QAbstractItemModel>
#include <vector>

class RightsOverview;

// Who may pass one reader: the groups that grant it, each with its users beneath it.
class PassersModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit PassersModel(QObject *parent = nullptr);

    void show(const RightsOverview *overview, int reader); // resets; nothing shown for a null overview
    int userTotal() const { return m_userTotal; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const RightsOverview *m_overview = nullptr;
    std::vector<int> m_groups; // indexes of the granting groups
    int m_userTotal = 0;
};
