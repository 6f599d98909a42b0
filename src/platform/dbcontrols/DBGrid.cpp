#include "platform/dbcontrols/DBGrid.h"

#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DataSource.h"
#include "platform/dbcontrols/TableModel.h"
#include "platform/ui/HandlerGuard.h"

#include <QHeaderView>
#include <QStringList>

DBGrid::DBGrid(DataSource &source, const QList<Column> &columns, QWidget *parent)
    : QTableView(parent), m_source(source)
{
    QStringList fields;
    for (const Column &column : columns)
        fields.append(column.field);
    // Row heights are set while the header has no rows yet: afterwards it would pass over every one.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_model = new TableModel(source, fields, this);
    setModel(m_model);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns.at(i).width);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Tab and Shift+Tab leave the grid for the next or previous control, as on every other control
    // of a form; only the arrow and paging keys move the current record.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);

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
    const int row = table().isOpen() ? table().recNo() - 1 : -1;
    if (row == currentIndex().row() && (row < 0 || selectionModel()->isRowSelected(row, {})))
        return;
    m_following = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        selectionModel()->setCurrentIndex(m_model->index(row, column),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_following = false;
}

bool DBGrid::event(QEvent *event)
{
    const EventScope scope(*this);
    return QTableView::event(event);
}

bool DBGrid::viewportEvent(QEvent *event)
{
    const EventScope scope(*this);
    return QTableView::viewportEvent(event);
}

DBGrid::EventScope::EventScope(DBGrid &grid) : m_grid(grid)
{
    ++m_grid.m_eventDepth;
}

DBGrid::EventScope::~EventScope()
{
    if (--m_grid.m_eventDepth == 0)
        m_grid.moveTableToRequestedRow();
}

void DBGrid::onCurrentRowChanged(int row)
{
    if (m_following || row < 0)
        return;
    m_requestedRow = row;
    // Inside the grid's own event the move waits for the end of that event: storing a pending edit
    // on the way may add or drop rows, which the view must not see in the middle of changing its
    // current row. Either way the record is current before the next event is handled, so a click
    // on a row followed by a click on a button serves the clicked record.
    if (m_eventDepth == 0)
        moveTableToRequestedRow();
}

void DBGrid::moveTableToRequestedRow()
{
    const int row = m_requestedRow;
    if (row < 0)
        return;
    m_requestedRow = -1;
    guarded([this, row] {
        try {
            if (row < table().recordCount())
                table().setRecNo(row + 1);
        } catch (...) {
            followCursor();
            throw;
        }
        followCursor();
    })();
}
