#pragma once

#include <QList>
#include <QObject>

class Table;

// Connects a table to the data-aware controls of a page: every control bound to a data source shows
// the table's current record. The source relays the table's notifications to its controls; during a
// display batch (a long walk over a table whose display stays attached) the controls are told once,
// at the end of the batch, instead of at every record.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(Table &table, QObject *parent = nullptr);
    ~DataSource() override;

    Table &table() const { return m_table; }

    // Puts the current record into edit state unless it is already being edited or inserted
    // (on an empty table the table starts a new record instead).
    void edit();

    void beginBatch();
    void endBatch();
    bool inBatch() const { return m_batchDepth > 0; }

    // Every data source bound to the table (pages of one window may share a table).
    static QList<DataSource *> sourcesOf(const Table &table);

signals:
    void recordChanged();    // the current record moved, was reread, or a field of it changed
    void structureChanged(); // records were added or removed, or the table was reread
    void stateChanged();     // the current record entered or left edit or insert state

private:
    void onRecordChanged();
    void onStructureChanged();

    Table &m_table;
    int m_batchDepth = 0;
    bool m_recordPending = false;
    bool m_structurePending = false;
};

// Holds the display of every data source of a table in a batch for the lifetime of the object.
class DisplayBatch {
public:
    explicit DisplayBatch(const Table &table);
    ~DisplayBatch();
    DisplayBatch(const DisplayBatch &) = delete;
    DisplayBatch &operator=(const DisplayBatch &) = delete;

private:
    QList<DataSource *> m_sources;
};

// Detaches a table's display (its controls no longer follow moves) for the lifetime of the object,
// or until attach(); attaching makes the controls take notice of the current record once. An
// operation that fails half-way still leaves the display attached.
class DetachedDisplay {
public:
    explicit DetachedDisplay(Table &table);
    ~DetachedDisplay();
    DetachedDisplay(const DetachedDisplay &) = delete;
    DetachedDisplay &operator=(const DetachedDisplay &) = delete;

    void attach();

private:
    Table *m_table;
};
