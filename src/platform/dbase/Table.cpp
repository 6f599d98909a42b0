/*
 * Implements the Table cursor on top of a TableStore kept in a Private: a list of live stored row
 * numbers (rows not flagged deleted) maps the 1-based recNo to rows in the file, and index, eof
 * and bof track the cursor. An edit works on a copy of the record bytes plus a map of memo texts
 * by field position, and only storeEdit or appendRecords hand them to the store, through the
 * current FileWriter. Cursor moves first pass through leaveRecord, which stores a changed edit or
 * drops an unchanged one. Signals are gated by a disable count: while it is above zero, data
 * changes are not emitted and state and structure changes are remembered, then replayed by
 * enableControls.
 */
#include "platform/dbase/Table.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/FieldCodec.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbase/TablePrivate.h"

#include <QFileInfo>
#include <QScopeGuard>

dbf::FileWriter &Table::Private::fileWriter() const
{
    // Falls back to the shared standard writer when none was injected, the same rule
    // Table::fileWriter applies.
    return writer ? *writer : dbf::FileWriter::standard();
}

const char *Table::Private::currentRecord() const
{
    // While editing, the current record is the edit buffer, not the stored bytes.
    if (editing())
        return buffer.constData();
    // Null when the cursor is on no live row, for instance index -1 on an empty table.
    if (index < 0 || index >= live.size())
        return nullptr;
    return store.record(live[index]);
}

QString Table::Private::memoAt(const char *record, int position) const
{
    // Memo edits apply only to the edit buffer: a pointer to stored bytes reads the memo from the
    // file, even for the current row. An edited memo is returned even when it is empty, so a
    // cleared memo shows as empty before it is stored.
    if (record == buffer.constData() && editing()) {
        const auto edited = memoEdits.constFind(position);
        if (edited != memoEdits.constEnd())
            return *edited;
    }
    const quint32 block = store.memoBlock(record, position);
    // Block 0 means the record has no memo, which gives a null QString.
    return block == 0 ? QString() : store.memoText(block, position);
}

Table::Table(const QString &filePath, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(filePath))
{}

Table::~Table() = default;

namespace {

[[noreturn]] void fail(const QString &text)
{
    throw PlatformError(text);
}

} // namespace

// ---- notifications -------------------------------------------------------------------------

void Table::notifyData()
{
    // dataChanged is not queued while disabled; enableControls emits it once at the end anyway,
    // which covers every data change missed.
    if (d->disableCount == 0)
        emit dataChanged();
}

void Table::notifyState()
{
    if (d->disableCount == 0)
        emit stateChanged();
    else
        d->statePending = true;
}

void Table::notifyStructure()
{
    if (d->disableCount == 0)
        emit structureChanged();
    else
        d->structurePending = true;
}

void Table::setState(State state)
{
    // Setting the same state again emits nothing.
    if (d->state == state)
        return;
    d->state = state;
    notifyState();
}

void Table::disableControls()
{
    ++d->disableCount;
}

void Table::enableControls()
{
    // An enable without a matching disable is ignored, so the count never goes below zero.
    if (d->disableCount == 0)
        return;
    if (--d->disableCount > 0)
        return;
    // The deferred signals are replayed structure first, then state, then data; exchange reads
    // each flag and clears it in one step.
    if (std::exchange(d->structurePending, false))
        emit structureChanged();
    if (std::exchange(d->statePending, false))
        emit stateChanged();
    emit dataChanged();
}

bool Table::controlsDisabled() const
{
    return d->disableCount > 0;
}

// ---- open and close ------------------------------------------------------------------------

void Table::open()
{
    if (isOpen())
        return;
    // The store throws on failure before any cursor field is touched, so a failed open leaves the
    // table as it was.
    d->store.open(dbf::DbfFile::Mode::ReadWrite);
    d->rowsHeld = true;
    rebuildLive();
    // On the first live row, or -1 when there is none; bof is always set after open, eof only when
    // the table is empty.
    d->index = d->live.isEmpty() ? -1 : 0;
    d->bof = true;
    d->eof = d->live.isEmpty();
    setState(State::Browse);
    notifyStructure();
    notifyData();
}

void Table::openForAppend()
{
    if (isOpen())
        return;
    d->store.open(dbf::DbfFile::Mode::Append);
    // With no rows held, rebuildLive keeps live empty, so recordCount is 0, or 1 during an insert.
    d->rowsHeld = false;
    d->live.clear();
    d->index = -1;
    d->eof = d->bof = true;
    setState(State::Browse);
    notifyStructure();
    notifyData();
}

void Table::close()
{
    if (!isOpen())
        return;
    // A pending edit is dropped, not stored, before the files are closed.
    dropEdit();
    d->store.close();
    d->live.clear();
    d->index = -1;
    d->eof = d->bof = true;
    setState(State::Inactive);
    notifyStructure();
    notifyData();
}

bool Table::isOpen() const
{
    return d->store.isOpen();
}

bool Table::holdsRows() const
{
    return d->rowsHeld;
}

QString Table::filePath() const
{
    return d->filePath;
}

QString Table::tableName() const
{
    return QFileInfo(d->filePath).fileName();
}

void Table::setFileWriter(dbf::FileWriter *writer)
{
    d->writer = writer;
}

dbf::FileWriter &Table::fileWriter() const
{
    return d->writer ? *d->writer : dbf::FileWriter::standard();
}

void Table::requireOpen() const
{
    if (!isOpen())
        fail(QStringLiteral("%1: cannot perform this operation on a closed table.").arg(tableName()));
}

void Table::requirePresent(int row) const
{
    // row is 0-based and the message counts from 1: row 4 is reported as record 5.
    if (!d->store.isPresent(row))
        fail(QStringLiteral("%1: record %2 can no longer be read from the file: another program has cut it "
                            "short or damaged it. Nothing was changed.")
                 .arg(tableName())
                 .arg(row + 1));
}

void Table::rebuildLive()
{
    // Cleared first, so a table that holds no rows ends up with an empty list.
    d->live.clear();
    if (!d->rowsHeld)
        return;
    // When the store already has the live rows at hand, they are taken over instead of scanning
    // every deletion flag.
    if (std::optional<QList<int>> live = d->store.takeLiveRows()) {
        d->live = std::move(*live);
        return;
    }
    // Example: with rows 0 to 4 and row 2 deleted, live is [0, 1, 3, 4], so recNo 3 is stored row
    // 3.
    const int rows = d->store.rowCount();
    d->live.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        if (!d->store.isDeleted(row))
            d->live.append(row);
    }
}

// ---- structure -----------------------------------------------------------------------------

int Table::fieldCount() const
{
    // Gives 0 on a closed table instead of throwing.
    return isOpen() ? d->store.fieldCount() : 0;
}

const dbf::FieldDef &Table::fieldDef(int position) const
{
    requireOpen();
    // Positions are 1-based: a table with 5 fields accepts 1 to 5.
    if (position < 1 || position > d->store.fieldCount())
        fail(QStringLiteral("%1: there is no field at position %2 (the table has %3 fields).")
                 .arg(tableName())
                 .arg(position)
                 .arg(d->store.fieldCount()));
    return d->store.field(position);
}

int Table::fieldPosition(const QString &name) const
{
    return isOpen() ? d->store.fieldPosition(name) : 0;
}

Field Table::fieldByName(const QString &name)
{
    requireOpen();
    const int position = d->store.fieldPosition(name);
    if (position == 0)
        fail(QStringLiteral("%1: Field '%2' not found.").arg(tableName(), name));
    return Field(this, position);
}

Field Table::fields(int position)
{
    // Called only for its range check, which throws on a bad position.
    fieldDef(position);
    return Field(this, position);
}

// ---- cursor --------------------------------------------------------------------------------

int Table::recordCount() const
{
    // A record being inserted is not in live yet but is counted; its index equals live.size().
    return int(d->live.size()) + (d->state == State::Insert ? 1 : 0);
}

int Table::recNo() const
{
    return d->index < 0 ? 0 : d->index + 1;
}

bool Table::eof() const
{
    return d->eof;
}

bool Table::bof() const
{
    return d->bof;
}

bool Table::isEmpty() const
{
    return recordCount() == 0;
}

bool Table::leaveRecord()
{
    if (!d->editing())
        return false;
    const bool inserting = d->state == State::Insert;
    // A changed edit or insert is stored, which may throw before the caller moves. An unchanged
    // insert is dropped, which puts the cursor back where it was before the insert; true reports
    // that case.
    if (d->modified) {
        storeEdit();
    } else {
        dropEdit();
        if (inserting)
            return true;
    }
    return false;
}

void Table::moveTo(int index, bool eof, bool bof)
{
    d->index = index;
    d->eof = eof;
    d->bof = bof;
    notifyData();
}

void Table::first()
{
    requireOpen();
    leaveRecord();
    // On a non-empty table this gives index 0, eof false and bof true; on an empty one index -1
    // with both flags set.
    moveTo(d->live.isEmpty() ? -1 : 0, d->live.isEmpty(), true);
}

void Table::last()
{
    requireOpen();
    leaveRecord();
    // eof is always set; bof only when the table is empty, and then the index is -1.
    moveTo(int(d->live.size()) - 1, true, d->live.isEmpty());
}

void Table::next()
{
    requireOpen();
    leaveRecord();
    if (d->live.isEmpty()) {
        moveTo(-1, true, true);
    } else if (d->index + 1 >= d->live.size()) {
        d->eof = true;
        d->bof = false;
    } else {
        moveTo(d->index + 1, false, false);
    }
}

void Table::prior()
{
    requireOpen();
    leaveRecord();
    if (d->live.isEmpty()) {
        moveTo(-1, true, true);
    } else if (d->index <= 0) {
        d->bof = true;
        d->eof = false;
    } else {
        moveTo(d->index - 1, false, false);
    }
}

void Table::setRecNo(int recNo)
{
    requireOpen();
    // recordCount counts a record being inserted, so during an insert recNo live.size() + 1 passes
    // this check.
    if (recNo < 1 || recNo > recordCount() || recNo == this->recNo())
        return;
    leaveRecord();
    // leaveRecord may have dropped an unchanged insert. Example: 3 live rows while inserting,
    // setRecNo(4) drops the insert, 4 > 3, and the cursor stays where dropEdit put it; had the
    // insert changed, it is stored and the cursor moves to index 3.
    if (recNo > d->live.size())
        return;
    moveTo(recNo - 1, false, false);
}

// ---- editing -------------------------------------------------------------------------------

Table::State Table::state() const
{
    return d->state;
}

void Table::edit()
{
    requireOpen();
    if (d->editing())
        return;
    // On an empty table an edit becomes an insert.
    if (d->live.isEmpty()) {
        insert();
        return;
    }
    // Throws before the buffer is touched when the file no longer holds the row.
    requirePresent(d->live[d->index]);
    // The buffer is a copy of recordLength bytes; fields change only this copy until storeEdit.
    d->buffer = QByteArray(d->store.record(d->live[d->index]), d->store.header().recordLength);
    d->memoEdits.clear();
    d->modified = false;
    d->storeFailed = false;
    setState(State::Edit);
}

void Table::insert()
{
    requireOpen();
    // A pending edit is stored or dropped first; if storing throws, no insert begins.
    leaveRecord();
    // Remembered so that dropping the insert can return here.
    d->indexBeforeInsert = d->index;
    startBlankRecord();
    // The new record sits one past the last live row, matching the extra record recordCount
    // counts.
    d->index = int(d->live.size());
    d->eof = d->bof = false;
    setState(State::Insert);
    notifyStructure();
    notifyData();
}

void Table::startBlankRecord()
{
    // Every byte starts as a space, including the deletion flag at byte 0, which marks the record
    // live.
    d->buffer = QByteArray(d->store.header().recordLength, ' ');
    for (const dbf::FieldDef &field : d->store.header().fields) {
        // Binary fields start as all-zero bytes, which mean "empty".
        if (field.type == dbf::FieldType::Integer || field.type == dbf::FieldType::AutoIncrement ||
            field.type == dbf::FieldType::Timestamp)
            memset(d->buffer.data() + field.offset, 0, field.length);
    }
    d->memoEdits.clear();
    d->modified = false;
    d->storeFailed = false;
}

void Table::appendRecords(int count, const std::function<void(int)> &fill)
{
    requireOpen();
    disableControls();
    // The guard runs enableControls on every exit, returning or throwing, so the disable count
    // stays balanced and dataChanged is emitted once.
    const auto enableAgain = qScopeGuard([this] { enableControls(); });
    leaveRecord();
    if (count <= 0)
        return;
    int first = -1;
    try {
        first = d->store.appendRecords(
            count,
            [&](int i) -> dbf::TableStore::NewRecord {
                // The store calls this once for each new record: each one starts from a fresh
                // blank buffer in Insert state, so fill(i) sets fields as it would after insert().
                startBlankRecord();
                setState(State::Insert);
                fill(i);
                // Forced back to a space after fill, so a new record is never stored flagged
                // deleted.
                d->buffer[0] = ' ';
                return {d->buffer, d->memoEdits};
            },
            d->fileWriter());
    } catch (...) {
        // On failure the edit state is reset to Browse and the error goes on to the caller; live
        // is untouched, so the table shows the records it showed before.
        d->buffer.clear();
        d->memoEdits.clear();
        d->modified = false;
        setState(State::Browse);
        throw;
    }
    d->buffer.clear();
    d->memoEdits.clear();
    setState(State::Browse);
    d->modified = false;
    // New rows are consecutive from first: first 10 and count 3 give rows 10, 11 and 12. Nothing
    // is added when no rows are held.
    for (int i = 0; d->rowsHeld && i < count; ++i)
        d->live.append(first + i);
    d->index = int(d->live.size()) - 1;
    d->eof = d->bof = false;
    // No notifyData here: the guard's enableControls emits dataChanged and replays this structure
    // change, which is deferred while controls are disabled.
    notifyStructure();
}

void Table::post()
{
    requireOpen();
    if (!d->editing())
        return; // nothing pending
    // An unchanged Edit is dropped with no write; an Insert is stored even when nothing changed.
    if (d->state == State::Edit && !d->modified) {
        dropEdit();
        return;
    }
    storeEdit();
}

void Table::cancel()
{
    requireOpen();
    if (!d->editing())
        return;
    dropEdit();
}

void Table::storeEdit()
{
    const bool inserting = d->state == State::Insert;
    // Row -1 tells the store to add a new record; otherwise it is the stored row being edited.
    const int row = inserting ? -1 : d->live[d->index];
    QByteArray record = d->buffer;
    // Stored from a copy whose flag byte is a space, so the record goes to the file live whatever
    // the buffer holds.
    record[0] = ' ';
    int stored = -1;
    try {
        stored = d->store.store(row, record, d->memoEdits, d->fileWriter());
    } catch (...) {
        // The edit stays pending for the next store; views of the records show the stored one.
        d->storeFailed = true;
        notifyData();
        throw;
    }
    // The insert's index was already live.size(), so after this append the cursor is on the stored
    // record.
    if (inserting)
        d->live.append(stored);
    d->buffer.clear();
    d->memoEdits.clear();
    d->modified = false;
    d->storeFailed = false;
    setState(State::Browse);
    notifyData();
}

void Table::dropEdit()
{
    if (!d->editing())
        return;
    const bool inserting = d->state == State::Insert;
    d->buffer.clear();
    d->memoEdits.clear();
    d->modified = false;
    d->storeFailed = false;
    if (inserting) {
        // Example: inserting into an empty table remembered index -1, so the cursor returns to -1
        // with eof and bof set; the clamps keep the index inside live.
        d->index = d->indexBeforeInsert;
        if (d->index >= d->live.size())
            d->index = int(d->live.size()) - 1;
        if (d->live.isEmpty())
            d->index = -1;
        d->eof = d->bof = d->live.isEmpty();
    }
    setState(State::Browse);
    // Only a dropped insert changes the record count, so only then is there a structure change.
    if (inserting)
        notifyStructure();
    notifyData();
}

void Table::deleteRecord()
{
    requireOpen();
    // Deleting a record that was never stored just drops it; nothing is written.
    if (d->state == State::Insert) {
        dropEdit();
        return;
    }
    if (d->live.isEmpty())
        fail(QStringLiteral("%1: cannot perform this operation on an empty table.").arg(tableName()));
    const int row = d->live[d->index];
    requirePresent(row);
    // The flag is written before anything in memory changes, so a failed write leaves the cursor
    // and live as they were.
    d->store.markDeleted(row, d->fileWriter());
    d->buffer.clear();
    d->memoEdits.clear();
    d->modified = false;
    d->storeFailed = false;
    // The following record slides into this index; when the last was deleted the previous one
    // becomes current: live [0, 1, 3] with index 2 gives [0, 1] with index 1.
    d->live.removeAt(d->index);
    if (d->index >= d->live.size())
        d->index = int(d->live.size()) - 1;
    d->eof = d->bof = d->live.isEmpty();
    setState(State::Browse);
    notifyStructure();
    notifyData();
}

void Table::refresh()
{
    requireOpen();
    leaveRecord();
    // When the file is unchanged, live and the current index stay as they are.
    if (!d->store.reloadIfChanged()) {
        // Nothing to read again: the records and the current one stay as they are.
        d->eof = d->bof = d->live.isEmpty();
        notifyData();
        return;
    }
    // The stored row number of the current record, or -1 when there is none.
    const int row = d->index >= 0 && d->index < d->live.size() ? d->live[d->index] : -1;
    rebuildLive();
    int index = -1;
    if (!d->live.isEmpty()) {
        // lower_bound finds the same row or the next live one after it, which requires live to be
        // in ascending order. Example: current row 7 deleted elsewhere, new live [3, 5, 9] gives
        // index 2 (row 9); no current row gives qMax 0, so index 0.
        index = int(std::lower_bound(d->live.begin(), d->live.end(), qMax(row, 0)) - d->live.begin());
        if (index >= d->live.size())
            index = int(d->live.size()) - 1;
    }
    d->index = index;
    d->eof = d->bof = d->live.isEmpty();
    notifyStructure();
    notifyData();
}

bool Table::locate(const QString &field, const QVariant &value, Qt::CaseSensitivity cs)
{
    requireOpen();
    // fieldByName throws when the field is absent.
    const int position = fieldByName(field).position();
    const int count = recordCount();
    // Scans in order through valueAt, so the current row under edit is compared by its buffer; the
    // first match wins.
    for (int recNo = 1; recNo <= count; ++recNo) {
        if (!valueMatches(valueAt(recNo, position), value, cs))
            continue;
        // Already there: nothing moves, so a pending edit is kept.
        if (recNo == this->recNo())
            return true;
        // setRecNo leaves the current record first, storing or dropping its edit.
        setRecNo(recNo);
        return true;
    }
    return false;
}

bool Table::valueMatches(const QVariant &stored, const QVariant &wanted, Qt::CaseSensitivity cs)
{
    // An invalid or null value, or an empty string, counts as wanting an empty field.
    const bool wantedEmpty = !wanted.isValid() || wanted.isNull() ||
                             (wanted.typeId() == QMetaType::QString && wanted.toString().isEmpty());
    // An empty stored field matches an empty wanted value, or a wanted false: an empty logical
    // field matches false.
    if (!stored.isValid())
        return wantedEmpty || (wanted.typeId() == QMetaType::Bool && !wanted.toBool());
    switch (stored.typeId()) {
    // Numbers compare as doubles and the wanted value must convert: "12" matches 12, "abc" matches
    // nothing.
    case QMetaType::LongLong:
    case QMetaType::Double: {
        bool ok = false;
        const double number = wanted.toDouble(&ok);
        return ok && number == stored.toDouble();
    }
    case QMetaType::Bool:
        // A stored logical needs a non-empty wanted value, so an empty string does not match a
        // stored false.
        return wanted.toBool() == stored.toBool() && !wantedEmpty;
    default: {
        // Trailing blanks of the wanted text are dropped, so "Smith  " matches a stored "Smith";
        // any other type is compared by its QVariant string form.
        return stored.toString().compare(dbf::codec::withoutTrailingBlanks(wanted.toString()), cs) == 0;
    }
    }
}

QVariant Table::storedValueAt(int recNo, int position) const
{
    requireOpen();
    // Limited to live rows, so the record being inserted (recNo live.size() + 1) gives null.
    if (recNo < 1 || recNo > d->live.size() || position < 1 || position > d->store.fieldCount())
        return {};
    return d->store.value(d->store.record(d->live[recNo - 1]), position);
}

void Table::forEachStoredValue(int position, const std::function<void(const QVariant &)> &visit) const
{
    requireOpen();
    if (position < 1 || position > d->store.fieldCount())
        return;
    if (d->rowsHeld) {
        for (int row : std::as_const(d->live))
            visit(d->store.value(d->store.record(row), position));
        return;
    }
    const int length = d->store.header().recordLength;
    // Rows per read: about 1 MB divided by the record length, at least 1. Example: 200-byte
    // records give 5242 rows per read.
    const int piece = std::max(1, (1024 * 1024) / std::max(1, length));
    QByteArray rows;
    for (int first = 0; first < d->store.rowCount(); first += piece) {
        const int got = d->store.readRows(first, piece, rows);
        for (int i = 0; i < got; ++i) {
            const char *record = rows.constData() + qsizetype(i) * length;
            // Rows flagged '*' are deleted and skipped; any other flag byte counts as live.
            if (*record != '*')
                visit(d->store.value(record, position));
        }
    }
}

const dbf::CodePage &Table::codePage() const
{
    return d->store.codePage();
}

bool Table::storeFailed() const
{
    // Reports only while an edit is pending; once the edit is left, the flag is ignored.
    return d->storeFailed && d->editing();
}

QVariant Table::valueAt(int recNo, int position) const
{
    requireOpen();
    if (recNo < 1 || recNo > recordCount() || position < 1 || position > d->store.fieldCount())
        return {};
    const int index = recNo - 1;
    // Only the current row during an edit reads from the buffer; every other row reads its stored
    // bytes.
    const bool current = index == d->index && d->editing();
    const char *record = current ? d->buffer.constData() : d->store.record(d->live[index]);
    // A memo field of the buffer goes through memoAt so an edited text shows; an empty text
    // becomes a null QVariant, like an empty field.
    if (current && d->store.field(position).type == dbf::FieldType::Memo) {
        const QString text = d->memoAt(record, position);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    return d->store.value(record, position);
}
