#pragma once

#include <QAbstractTableModel>

class RightsOverview;
struct DeniedByCards;

// The groups (rows, headed by the name and the number of users) against the readers 1 to 96
// (columns, with the reader's name as the header's hint); a granted cell is coloured. With what the
// cards out there open against the tables, such a cell is red and shows how many cards open it.
class RightsGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RightsGridModel(QObject *parent = nullptr);

    void setOverview(const RightsOverview *overview); // resets; the overview must outlive its use
    void setDeniedByCards(const DeniedByCards *byCards); // nullptr: the view by the tables

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const RightsOverview *m_overview = nullptr;
    const DeniedByCards *m_byCards = nullptr;
};
