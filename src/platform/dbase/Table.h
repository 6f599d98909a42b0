#pragma once

#include "platform/dbase/CodePage.h"
#include "platform/dbase/DbfTypes.h"
#include "platform/dbase/Field.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace dbf {
class FileWriter;
} // namespace dbf

// A dBASE table with a cursor over its live (not deleted) records, in stored order.
// Its rows are read from the file as they are asked for, a few pieces of them kept, so a large
// table takes little memory; every post reaches the disk at once, memo first, then the record,
// then the header's count and date. All failures are thrown as PlatformError with a message
// naming the file and what is wrong.
class Table : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Table(const QString &filePath, QObject *parent = nullptr);
    ~Table() override;

    void open(); // throws PlatformError (missing/unreadable/damaged, locked by another copy)
    // Opens the table as open() does, but for appendRecords() alone: none of its rows is held,
    // however large the table, and neither are those appended, so it shows no records.
    void openForAppend();
    void close(); // a pending edit is dropped
    bool isOpen() const;
    bool holdsRows() const; // false when opened for appending alone
    QString filePath() const;
    QString tableName() const; // file name, e.g. "osoby.dbf"

    // structure
    int fieldCount() const;
    const dbf::FieldDef &fieldDef(int position) const; // 1-based
    int fieldPosition(const QString &name) const;      // without regard to case; 0 when absent

    // cursor over live records
    int recordCount() const; // includes a record being inserted
    int recNo() const;       // 1-based, 0 when empty
    // Moving off a record in Edit or Insert stores it when a field changed and drops it otherwise.
    // As in the classic cursor, first() also sets bof() and last() also sets eof(); next() past the
    // last record sets eof() and prior() before the first sets bof(), the current record staying.
    void first();
    void next();
    void prior();
    void last();
    void setRecNo(int recNo);
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;

    // field access on the current record (the edit buffer while editing)
    Field fieldByName(const QString &name); // throws PlatformError naming field and table when absent
    Field fields(int position);             // 1-based

    // editing
    State state() const;
    void edit();   // on an empty table starts an insert instead
    void insert(); // posts a pending edit first; the new record goes after all others
    // Stores count new records after all others at once: posts a pending edit first, then, for each
    // new record in turn, starts it empty and lets fill(i) set its fields (as after insert()). Only
    // when all are filled do they count: memos (written ahead, unpointed at, when many), records, count;
    // none is held twice. A fill or a write that fails leaves the table and its files as they were
    // and goes on to the caller. The last new record becomes current; views hear of the change once.
    void appendRecords(int count, const std::function<void(int)> &fill);
    void post(); // stores an insert, or an edit that changed something; nothing to do in Browse
    void cancel();
    void deleteRecord(); // inserted record dropped; otherwise the following (or the previous) becomes current
    void refresh();      // posts a changed edit (drops an unchanged one), rereads, keeps the current record
    bool locate(const QString &field, const QVariant &value, Qt::CaseSensitivity cs = Qt::CaseSensitive);

    void disableControls();
    void enableControls(); // emits dataChanged() once
    bool controlsDisabled() const;

    // The code page of the table's text and memos.
    const dbf::CodePage &codePage() const;

    // A field of any live record without moving the cursor (row 1-based); the current row shows the
    // edit buffer. Text and memo as QString, whole numbers as qlonglong, decimals as double,
    // logicals as bool, dates as QDate; an empty field gives a null QVariant.
    QVariant valueAt(int recNo, int position) const;
    // The same as the file holds it, ignoring any edit: null for a record being inserted.
    QVariant storedValueAt(int recNo, int position) const;
    // The field at position of every live record as the file holds it, in stored order: from the
    // rows held, or read from the file a piece of about a megabyte at a time when they are not.
    void forEachStoredValue(int position, const std::function<void(const QVariant &)> &visit) const;
    // True while the pending edit is one whose store failed (it stays pending for the next try).
    bool storeFailed() const;

    // Replaces the writer used for every write and flush (tests inject faults); nullptr restores the
    // default. The table does not own it.
    void setFileWriter(dbf::FileWriter *writer);
    dbf::FileWriter &fileWriter() const; // the one in use

signals:
    void dataChanged();      // current record moved, reread, or a field changed; not while detached
    void stateChanged();     // Browse/Edit/Insert changed
    void structureChanged(); // record count changed (append/delete/refresh): grids reset

private:
    friend class Field;
    struct Private;

    void requireOpen() const;
    void requirePresent(int row) const; // a record the file still holds, to be edited or deleted
    void rebuildLive();
    void notifyData();
    void notifyState();
    void notifyStructure();
    void setState(State state);
    bool leaveRecord(); // stores a changed edit, drops an unchanged one; true when an insert was dropped
    void moveTo(int index, bool eof, bool bof);
    void startBlankRecord(); // the edit buffer of a new, empty record
    void storeEdit();
    void dropEdit();
    static bool valueMatches(const QVariant &stored, const QVariant &wanted, Qt::CaseSensitivity cs);

    std::unique_ptr<Private> d;
};
