#pragma once

#include <QList>
#include <QTableView>

class DataSource;
class Table;
class TableModel;

// A read-only grid of the records of its data source's table, one row per record in table order.
// The grid's current row is the table's current record: it follows every move of the table, and a
// row the operator clicks (or reaches with the keys) becomes the table's current record before the
// next event is handled.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    struct Column {
        QString field;
        int width; // pixels
    };

    DBGrid(DataSource &source, const QList<Column> &columns, QWidget *parent = nullptr);

    TableModel *tableModel() const { return m_model; }
    Table &table() const;

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // Counts the grid's own events in progress; the last one to end moves the table.
    class EventScope {
    public:
        explicit EventScope(DBGrid &grid);
        ~EventScope();
        EventScope(const EventScope &) = delete;
        EventScope &operator=(const EventScope &) = delete;

    private:
        DBGrid &m_grid;
    };

    void followCursor();
    void onCurrentRowChanged(int row);
    void moveTableToRequestedRow();

    DataSource &m_source;
    TableModel *m_model;
    bool m_following = false;
    int m_requestedRow = -1;
    int m_eventDepth = 0;
};
