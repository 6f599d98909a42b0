/*
 * A read-only table view over chosen fields of a data source, with one selected row that is kept
 * in step with the table's cursor in both directions. followCursor moves the view's current row to
 * the table's record number. A row the user picks is stored in m_requestedRow and applied later by
 * a queued call to moveTableToRequestedRow, which moves the table and then calls followCursor
 * again. m_following marks selection changes made by followCursor, so onCurrentRowChanged does not
 * send them back to the table.
 */
#include "records/DBGrid.h"

#include "app/HandlerGuard.h"
#include "records/DataSource.h"
#include "records/Table.h"
#include "records/TableModel.h"

#include <QHeaderView>
#include <QStringList>

DBGrid::DBGrid(DataSource &source, const QList<Column> &columns, QWidget *parent)
    : QTableView(parent), m_source(source)
{
    QStringList fields;
    for (const Column &column : columns)
        fields.append(column.field);
    m_model = new TableModel(source, fields, this);
    setModel(m_model);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns.at(i).width);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);

    // Both handlers update the model before realigning the selection, because followCursor takes
    // its index from the model's rows.
    connect(&source, &DataSource::structureChanged, this, [this] {
        m_model->followStructure();
        followCursor();
    });
    connect(&source, &DataSource::recordChanged, this, [this] {
        m_model->followRecord();
        followCursor();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onCurrentRowChanged(current.row()); });
    followCursor();
}

Table &DBGrid::table() const
{
    return m_source.table();
}

void DBGrid::followCursor()
{
    // Record numbers count from 1 and rows from 0, so record 3 is row 2; a closed table gives -1,
    // meaning no current row.
    const int row = table().isOpen() ? table().recNo() - 1 : -1;
    // Nothing is done when the view already has that row as current and selected, or has no
    // current row while the table is closed.
    if (row == currentIndex().row() && (row < 0 || selectionModel()->isRowSelected(row, {})))
        return;
    m_following = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        // The column the user was in is kept when the row changes; with no current index the first
        // column is used.
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        selectionModel()->setCurrentIndex(m_model->index(row, column),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_following = false;
}

void DBGrid::onCurrentRowChanged(int row)
{
    if (m_following || row < 0)
        return;
    // The move runs after the view has finished its own event: storing a pending edit on the way may
    // add or drop rows, which the view must not see in the middle of changing its current row.
    const bool alreadyRequested = m_requestedRow >= 0;
    m_requestedRow = row;
    // Several row changes before the queued call runs lead to only one call, and that call uses
    // the latest row.
    if (!alreadyRequested)
        QMetaObject::invokeMethod(this, &DBGrid::moveTableToRequestedRow, Qt::QueuedConnection);
}

void DBGrid::moveTableToRequestedRow()
{
    const int row = m_requestedRow;
    m_requestedRow = -1;
    guarded([this, row] {
        try {
            // A row the table no longer holds, for example after rows were dropped in the
            // meantime, leaves the table where it is.
            if (row >= 0 && row < table().recordCount())
                table().setRecNo(row + 1);
        } catch (...) {
            // On failure the view is brought back to the table's cursor before the exception goes
            // on to guarded.
            followCursor();
            throw;
        }
        followCursor();
    })();
}
