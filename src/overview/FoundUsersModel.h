#pragma once

#include <QAbstractTableModel>
#include <QStringView>

class UserSearch;

// The users a search finds, one row each: number, surname, name and group. Each new search resets
// the model over the search's list of matches; nothing is copied.
class FoundUsersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NumberColumn, SurnameColumn, NameColumn, GroupColumn, ColumnCount };

    explicit FoundUsersModel(UserSearch &search, QObject *parent = nullptr);

    void narrow(QStringView text);
    void reset(); // after the search was loaded again
    qint64 numberAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    UserSearch &m_search;
};
