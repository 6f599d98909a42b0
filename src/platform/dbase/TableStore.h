#pragma once

#include "platform/dbase/CodePage.h"
#include "platform/dbase/DbfFile.h"
#include "platform/dbase/MemoFile.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace dbf {

class FileWriter;

// A table file with its memo file, code page and field index: reads field values from raw records
// (stored rows or an edit buffer) and stores records with their new memos in the crash-safe order.
class TableStore {
public:
    enum class MemoPolicy {
        Require, // a missing memo file stops open()
        Tolerate // memo fields then fail one by one (memoProblem() says why)
    };

    explicit TableStore(const QString &path);
    ~TableStore();

    void open(DbfFile::Mode mode, MemoPolicy policy = MemoPolicy::Require);
    void reload();
    // Reads the table again unless both files provably hold what was last read or written; true
    // when it did read.
    bool reloadIfChanged();
    void close();
    bool isOpen() const { return m_file.isOpen(); }

    QString fileName() const { return m_file.fileName(); }
    const DbfFile &file() const { return m_file; }
    const DbfHeader &header() const { return m_file.header(); }
    const CodePage &codePage() const { return m_codePage; }
    const MemoFile *memoFile() const { return m_memo.get(); }
    const QString &memoProblem() const { return m_memoProblem; }

    int fieldCount() const { return int(header().fields.size()); }
    const FieldDef &field(int position) const { return header().fields[position - 1]; }
    int fieldPosition(const QString &name) const; // without regard to case; 0 when absent

    int rowCount() const { return m_file.rowCount(); }
    const char *record(int row) const { return m_file.record(row); }
    bool isDeleted(int row) const { return m_file.isDeleted(row); }
    bool isPresent(int row) const { return m_file.isPresent(row); }
    std::optional<QList<int>> takeLiveRows() { return m_file.takeLiveRows(); }
    // Opened for a scan: rows read piece by piece (see DbfFile::readRows).
    int readRows(int firstRow, int count, QByteArray &into) { return m_file.readRows(firstRow, count, into); }

    static QByteArrayView fieldBytes(const char *record, const FieldDef &field)
    {
        return QByteArrayView(record + field.offset, field.length);
    }

    // The value of a field in a record: QString, qlonglong, double, bool, QDate, QDateTime or
    // QByteArray (OLE); a null QVariant when empty. Throws PlatformError for a bad memo pointer.
    QVariant value(const char *record, int position) const;
    // The memo block a memo field points at (0 when empty); throws PlatformError when not a number.
    quint32 memoBlock(const char *record, int position) const;
    // Decoded memo text, read once and then kept; throws PlatformError naming file, field and block.
    QString memoText(quint32 block, int position) const;
    QByteArray memoBytes(quint32 block, int position) const;

    // Stores record bytes at row (or appends when row < 0) after appending the given memos and
    // pointing the record at them. Returns the row. Nothing in memory changes if a step fails.
    int store(int row, QByteArray record, const QHash<int, QString> &memos, FileWriter &writer);
    // A new record for appendRecords: its bytes, memo pointers still to be set, and the texts of
    // its memo fields by position.
    struct NewRecord {
        QByteArray &record;
        const QHash<int, QString> &memos;
    };
    // Appends count records that make(i) gives one at a time, in the crash-safe order: their memos go
    // after all blocks of the memo file as they come, the records wait after the rows held (opened
    // for Append: they are written there uncounted, a piece at a time); once all are made, the memo
    // file's next free block, then every record (the rest in one write), then the count.
    // Neither the records nor their memos are held twice, however many there are. Returns the first
    // new row. When make() throws or a step fails, both files are put back byte for byte and nothing
    // in memory changes.
    int appendRecords(int count, const std::function<NewRecord(int)> &make, FileWriter &writer);
    void markDeleted(int row, FileWriter &writer) { m_file.markDeleted(row, writer); }

    // The bytes a memo text becomes, or an error text.
    QString memoEncodingError(const QString &text) const;

private:
    void rebuild(); // code page, field index and memo file from the header just read
    void openMemo(bool writable, MemoPolicy policy);
    [[noreturn]] void fieldError(int position, const QString &what) const;

    DbfFile m_file;
    CodePage m_codePage;
    std::unique_ptr<MemoFile> m_memo;
    QString m_memoProblem;
    QHash<QString, int> m_positions; // upper-case name -> position
    mutable QHash<quint32, QString> m_memoCache;
    DbfFile::Mode m_mode = DbfFile::Mode::ReadOnly;
    MemoPolicy m_policy = MemoPolicy::Require;
};

} // namespace dbf
