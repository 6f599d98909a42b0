/*
 * Relays a table's notifications to the controls of a page. While a batch is open, it only notes
 * them and sends one structureChanged or recordChanged when the outermost endBatch comes. A
 * registry of all live sources lets DisplayBatch find each source of a table. DetachedDisplay
 * pairs the table's disableControls with exactly one enableControls.
 */
#include "platform/dbcontrols/DataSource.h"

#include "platform/dbase/Table.h"

#include <utility>

namespace {
QList<DataSource *> &allSources()
{
    // Constructors add to the registry and destructors remove from it, so sourcesOf returns only
    // live sources.
    static QList<DataSource *> sources;
    return sources;
}
} // namespace

DataSource::DataSource(Table &table, QObject *parent) : QObject(parent), m_table(table)
{
    allSources().append(this);
    connect(&table, &Table::dataChanged, this, &DataSource::onRecordChanged);
    connect(&table, &Table::structureChanged, this, &DataSource::onStructureChanged);
    connect(&table, &Table::stateChanged, this, &DataSource::stateChanged);
}

DataSource::~DataSource()
{
    allSources().removeOne(this);
}

void DataSource::edit()
{
    const Table::State state = m_table.state();
    if (state != Table::State::Edit && state != Table::State::Insert)
        m_table.edit();
}

void DataSource::beginBatch()
{
    ++m_batchDepth;
}

void DataSource::endBatch()
{
    // An endBatch with no open batch is ignored. Nested batches notify only when the outermost one
    // ends.
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    const bool structure = m_structurePending;
    const bool record = m_recordPending;
    // The flags are cleared before emitting, so changes raised by the handlers are judged afresh.
    m_structurePending = false;
    m_recordPending = false;
    if (structure)
        emit structureChanged();
    // A structure change also sends recordChanged, the one signal that FieldLinks follow.
    if (record || structure)
        emit recordChanged();
}

QList<DataSource *> DataSource::sourcesOf(const Table &table)
{
    QList<DataSource *> found;
    for (DataSource *source : allSources())
        if (&source->m_table == &table)
            found.append(source);
    return found;
}

void DataSource::onRecordChanged()
{
    if (inBatch()) {
        m_recordPending = true;
        return;
    }
    emit recordChanged();
}

void DataSource::onStructureChanged()
{
    if (inBatch()) {
        m_structurePending = true;
        return;
    }
    emit structureChanged();
}

DisplayBatch::DisplayBatch(const Table &table) : m_sources(DataSource::sourcesOf(table))
{
    for (DataSource *source : m_sources)
        source->beginBatch();
}

DisplayBatch::~DisplayBatch()
{
    for (DataSource *source : m_sources)
        source->endBatch();
}

DetachedDisplay::DetachedDisplay(Table &table) : m_table(&table)
{
    table.disableControls();
}

DetachedDisplay::~DetachedDisplay()
{
    if (m_table == nullptr)
        return;
    try {
        attach();
    } catch (...) { // unwinding already: the first error is the one the operator sees
    }
}

void DetachedDisplay::attach()
{
    // The exchange makes a later attach or the destructor do nothing.
    Table *table = std::exchange(m_table, nullptr);
    if (table != nullptr)
        table->enableControls();
}
