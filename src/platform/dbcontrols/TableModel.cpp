/*
 * A flat table model over the records of a data source's table, one column per field name. m_rows
 * holds the row count the views were last told, and changes only inside insert or reset
 * notifications. Views call followStructure or followRecord when the source signals.
 */
#include "platform/dbcontrols/TableModel.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DataSource.h"

#include <QDate>

TableModel::TableModel(DataSource &source, const QStringList &fieldNames, QObject *parent)
    : QAbstractTableModel(parent), m_source(source), m_fieldNames(fieldNames)
{
    m_rows = table().isOpen() ? table().recordCount() : 0;
}

Table &TableModel::table() const
{
    return m_source.table();
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fieldNames.size());
}

int TableModel::positionOf(int column) const
{
    // Returns 0 for a column out of range, a closed table, or a missing field.
    if (column < 0 || column >= m_fieldNames.size() || !table().isOpen())
        return 0;
    return table().fieldPosition(m_fieldNames.at(column));
}

QString TableModel::text(int row, int column) const
{
    const int position = positionOf(column);
    // The table may already have fewer records than m_rows before followStructure runs, so both
    // bounds are checked.
    if (position == 0 || row < 0 || row >= m_rows || row >= table().recordCount())
        return {};
    QVariant value;
    try {
        // After a failed store the file still holds the old record: show that, not the pending edit.
        value = table().storeFailed() ? table().storedValueAt(row + 1, position)
                                      : table().valueAt(row + 1, position);
    } catch (const PlatformError &error) {
        // An unreadable cell shows the error message as its text.
        return error.message();
    }
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        // Dates show as two-digit day, two-digit month and four-digit year, joined by dots.
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return value.toString();
    }
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return text(index.row(), index.column());
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int position = positionOf(section);
    // The table's own spelling of the field name is preferred, and the given name is used when the
    // field is not found.
    return position > 0 ? table().fieldDef(position).name : m_fieldNames.value(section);
}

void TableModel::followStructure()
{
    const int rows = table().isOpen() ? table().recordCount() : 0;
    // With an unchanged count, every cell is repainted.
    if (rows == m_rows) {
        if (rows > 0)
            emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
        return;
    }
    if (rows == m_rows + 1) { // a record added: it always goes after all others
        beginInsertRows({}, m_rows, m_rows);
        m_rows = rows;
        endInsertRows();
        return;
    }
    // Any other count change resets the model, so views reread every row.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void TableModel::followRecord()
{
    if (!table().isOpen())
        return;
    // A changed count is handled as a structure change.
    if (table().recordCount() != m_rows) {
        followStructure();
        return;
    }
    const int row = table().recNo() - 1;
    // Only the current record's row is repainted.
    if (row >= 0 && row < m_rows)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}
