#pragma once

#include "platform/dbase/DbfHeader.h"
#include "platform/dbase/FileStamp.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace dbf {

class FileWriter;

// The memo file beside a table (.dbt): memos are read by block number and new ones are only ever
// appended after everything already in the file, so a live memo is never overwritten.
class MemoFile {
public:
    MemoFile(const QString &path, MemoKind kind);
    ~MemoFile();
    MemoFile(const MemoFile &) = delete;
    MemoFile &operator=(const MemoFile &) = delete;

    // The memo file of a table: same base name with .dbt (or .DBT); the .dbt path when neither exists.
    static QString pathFor(const QString &tablePath);
    // Writes an empty memo file (header block only). Throws PlatformError on failure.
    static void create(const QString &path, MemoKind kind, int blockSize = 512);
    // The kind a memo file's header shows: a dBASE IV file names its block size at byte 20, a
    // dBASE III file leaves it zero. For tables whose version byte does not say it.
    static MemoKind kindOf(const QString &path);

    void open(bool writable); // throws PlatformError when missing, unreadable or damaged
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const;
    int blockSize() const { return m_blockSize; }
    qint64 blockCount() const; // blocks the file holds, header included

    // The bytes of the memo starting at block; throws PlatformError naming the file and the block
    // when the block lies past the end or is not a memo.
    QByteArray read(quint32 block) const;
    // Appends a memo after all blocks in the file and flushes it, then the header's next free
    // block (flushed). Returns the memo's first block.
    quint32 append(const QByteArray &bytes, FileWriter &writer);
    // Many memos appended after all blocks in the file, one after another as they come: written in
    // pieces of about a megabyte, so memory stays bounded however many there are, while the header's
    // next free block moves only in finish(). A crash before leaves blocks nobody points at.
    class BulkAppend {
    public:
        explicit BulkAppend(MemoFile &memo); // throws PlatformError when the header cannot be read
        // The memo's first block; its bytes reach the file with a later piece at the latest.
        quint32 add(const QByteArray &bytes, FileWriter &writer);
        // Writes the last piece (flushed), then the header's next free block once (flushed).
        void finish(FileWriter &writer);
        // Cuts the file back to its length before the first memo and writes its header bytes again
        // (flushed): the file as it was, whether finish() ran or not. Leaves alone a file not yet
        // written to.
        void putBack(FileWriter &writer);

    private:
        MemoFile &m_memo;
        qint64 m_sizeBefore;     // the file's length
        QByteArray m_headBefore; // its first four bytes
        qint64 m_measuredBefore; // the length the memo file went by
        quint32 m_nextFreeBefore;
        qint64 m_position; // where m_stored goes
        qint64 m_next;     // the block after the last memo added
        QByteArray m_stored;
        bool m_touched = false; // a write to the file was begun
    };
    // True when the file's settled stamp proves it unchanged since it was opened or last appended to.
    bool unchangedSinceRead() const;

private:
    // A memo as its blocks hold it: the text with its header or end marks, padded to whole blocks.
    QByteArray storedForm(const QByteArray &bytes) const;
    void writeNextFree(quint32 nextFree, FileWriter &writer);
    // Reads up to length bytes from position into into (fewer where the file ends).
    void readFromFile(qint64 position, qint64 length, QByteArray &into) const;
    // The bytes from position up to the first of marks (closed set) or, failing one, up to the end of
    // the file or the largest memo.
    QByteArray textToEndMark(qint64 position, QByteArrayView marks, bool &closed) const;
    // Up to the end of the file as measured, through the read window: the view lasts until the next
    // call. Throws PlatformError when the file was cut shorter since it was measured.
    QByteArrayView bytesAt(qint64 position, qint64 length) const;

    QString m_path;
    MemoKind m_kind;
    mutable QFile m_file;
    int m_blockSize = 512;
    quint32 m_nextFree = 1;
    qint64 m_size = 0;
    mutable QByteArray m_window; // the bytes last read, from m_windowStart
    mutable qint64 m_windowStart = 0;
    FileStamp m_stamp; // taken when opened, or after the last append
};

} // namespace dbf
