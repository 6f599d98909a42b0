#pragma once

#include <QAbstractTableModel>

class RightsOverview;

// The groups (rows, headed by the name and the number of users) against the readers 1 to 96
// (columns, with the reader's name as the header's hint); a granted cell is coloured.
class RightsGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RightsGridModel(QObject *parent = nullptr);

    void setOverview(const RightsOverview *overview); // resets; the overview must outlive its use

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const RightsOverview *m_overview = nullptr;
};
