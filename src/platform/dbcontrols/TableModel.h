#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class DataSource;
class Table;

// A read-only model of chosen fields of every live record, one row per record in table order. It
// reads rows only when a view asks for them, so 65,535 records cost nothing until shown. It follows
// its data source: the current row shows the record being edited (the stored one while a store
// of the edit has failed), added records appear as rows.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TableModel(DataSource &source, const QStringList &fieldNames, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    Table &table() const;
    const QStringList &fieldNames() const { return m_fieldNames; }
    // Display text of a field of the record in row (0-based); empty for a field the table lacks.
    QString text(int row, int column) const;

    // Brings the rows in line with the table after records were added, removed or reread.
    void followStructure();
    // Tells views that the current record's row may show new values.
    void followRecord();

private:
    int positionOf(int column) const;

    DataSource &m_source;
    QStringList m_fieldNames;
    int m_rows = 0;
};
