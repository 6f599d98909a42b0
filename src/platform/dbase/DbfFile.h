#pragma once

#include "platform/base/PlatformError.h"
#include "platform/dbase/DbfHeader.h"
#include "platform/dbase/FileStamp.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>

namespace dbf {

class FileWriter;

// One damage or oddity found while reading a table file. Errors mean data was lost or cannot be
// trusted; notes are leftovers that readers safely ignore (an uncounted record after a crash).
struct Finding {
    enum class Level { Note, Error };
    Level level;
    QString text;
};

// Thrown when a failed append could not be put back either: the new records may still be counted,
// so nothing they point at may be taken away.
class PutBackFailed : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// The table file itself: header and records read from it (all of them held in ReadOnly mode, a few
// pieces of them at a time in ReadWrite mode, none in Scan and Append modes), written in place in
// the crash-safe order, and locked while open for writing. Rows are physical record numbers from 0,
// deleted ones included.
class DbfFile {
public:
    // ReadWrite: locked for writing; the rows are read from the file as they are asked for and the
    // last few pieces of them kept, so that a large table costs no more memory than a small one;
    // the file is proven unchanged by a sum of each of its blocks. ReadOnly: the whole file is read
    // and held. Scan: read-only, and only the header is held; the rows are read piece by piece with
    // readRows(), for a pass over a large table that needs no copy of it in memory. Its findings
    // are only a header counting more records than the file holds. Append: locked for writing as
    // ReadWrite, but only the header and what follows the rows are held, for an append of many
    // records whose memory does not grow with the table or the append: staged records go to the
    // file in pieces of about a megabyte, uncounted until commitAppend().
    enum class Mode { ReadWrite, ReadOnly, Scan, Append };

    explicit DbfFile(const QString &path);
    ~DbfFile();
    DbfFile(const DbfFile &) = delete;
    DbfFile &operator=(const DbfFile &) = delete;

    // Opens and reads the file; throws PlatformError when missing, unreadable, damaged beyond
    // reading or (ReadWrite) locked by another holder.
    void open(Mode mode);
    void reload(); // reads the file again, keeping the lock
    // True when the file holds exactly what was last read or written: proven by its stamp alone
    // when that is settled, otherwise by the sums of its blocks (ReadWrite; false in other modes).
    bool unchangedSinceRead();
    void close();
    bool isOpen() const { return m_file.isOpen(); }

    const QString &path() const { return m_path; }
    QString fileName() const;
    const DbfHeader &header() const { return m_header; }
    int rowCount() const { return m_rows; } // smaller of the header count and the whole records present
    // A record's bytes, valid until the next call of record() or isDeleted(), or a write. A record
    // the file no longer holds (cut short by someone else) reads as blanks.
    const char *record(int row) const
    {
        Q_ASSERT(m_mode == Mode::ReadOnly || m_mode == Mode::ReadWrite);
        if (m_mode == Mode::ReadWrite)
            return pieceRecord(row);
        return m_image.constData() + m_header.headerLength + qsizetype(row) * m_header.recordLength;
    }
    // Reads up to count whole rows from firstRow into into (rows after rowCount() are not read);
    // returns how many were read. Throws PlatformError when the file cannot be read.
    int readRows(int firstRow, int count, QByteArray &into);
    bool isDeleted(int row) const { return *record(row) == '*'; }
    // False when the file no longer holds the row (another program cut it short, or it cannot be
    // read): its bytes read as blanks then, and must not be written back as the record.
    bool isPresent(int row) const;
    // ReadWrite: the rows not marked deleted as the last read found them, once, for the caller to
    // keep (the read passes over every row anyway); none after that or in other modes.
    std::optional<QList<int>> takeLiveRows() { return std::exchange(m_liveRows, std::nullopt); }
    const QList<Finding> &findings() const { return m_findings; }

    // Stores a whole record over an existing row (one write, flushed).
    void writeRecord(int row, const QByteArray &bytes, FileWriter &writer);
    // Stores a new record after the last counted one with the end mark (one write, flushed), then
    // the header's date and count (flushed). Returns the new row.
    int appendRecord(const QByteArray &bytes, FileWriter &writer);
    // Many new records at once, without a second copy of them: beginAppend() makes room after the
    // rows held, stage() puts each record there (neither written nor counted yet, and no row),
    // commitAppend() stores all of them after the last counted one with the end mark in one write
    // (flushed), then the header's date and count once (flushed), and returns the first new row.
    // When a step fails the file is put back byte for byte as it was, the staged records are
    // dropped and the error goes on (as PutBackFailed when the putting back fails too). Opened for
    // Append, stage() writes the records staged so far (unflushed, uncounted) once they fill a piece.
    void beginAppend(qint64 count); // throws PlatformError when the table cannot count so many
    void stage(QByteArrayView record, FileWriter &writer);
    int commitAppend(FileWriter &writer);
    // Forgets the staged records, and puts the file back as it was when some of them were written
    // (throws PlatformError when that fails).
    void dropStaged(FileWriter &writer);
    // Marks a row deleted by writing its one flag byte (flushed).
    void markDeleted(int row, FileWriter &writer);

private:
    // Rows of a ReadWrite table read from the file, the most recently used kept.
    struct Piece {
        int firstRow = -1;
        int rowsRead = 0; // the rows after these read as blanks
        QByteArray bytes;
        quint64 lastUse = 0;
    };
    static constexpr int kPiecesKept = 8;

    bool holdsRows() const { return m_mode == Mode::ReadOnly; }
    void readAll();
    // Sums the file block by block and notes its live rows, checking that it still begins with head
    // and ends with tail after afterRows, as just read; otherwise no sum is known.
    void sumWholeFile(QByteArrayView head, const DbfHeader &header, qint64 rows, const QByteArray &tail);
    const char *pieceRecord(int row) const;
    const Piece &pieceOf(int row) const; // read when not kept
    void forgetPieces() const;
    bool sumsMatch();
    // Every write to the file goes through here: the sums of the blocks it changes follow it (when
    // those blocks still hold what was read or written), and the rows kept are read again.
    void put(qint64 position, QByteArrayView bytes, FileWriter &writer);
    void restamp(); // after a write of our own
    // Rewrites the header's date and count, cuts the file back and writes again what followed the
    // rows: the file as it was before an append at position that failed.
    void putBack(qint64 position, const QByteArray &dateAndCount, FileWriter &writer);
    // Counts the records appended after the rows in the image, once they are on the disk.
    void takeAppended(qint64 bytes, const QByteArray &dateAndCount, QDate today);
    qsizetype rowsEnd() const; // where staged records start in m_image
    void forgetStaged();       // in memory only

    QString m_path;
    QFile m_file;
    Mode m_mode = Mode::ReadOnly;
    bool m_locked = false;
    QByteArray m_image; // header, the rows (ReadOnly), then records staged for an append
    QByteArray m_tail;  // the file's bytes after the rows read (normally the end mark 1A)
    FileStamp m_stamp;  // taken before the last read, or after the last write
    DbfHeader m_header;
    int m_rows = 0;
    QList<Finding> m_findings;
    qsizetype m_staged = 0; // bytes of the staged records at the end of m_image
    qint64 m_written = 0;   // Append: bytes of staged records already written after the rows
    bool m_touched = false; // Append: a write of staged records was begun
    // ReadWrite: a sum of each block of the file as last read or written, to tell whether the file
    // still holds exactly that without holding it; none known after a write that failed part way.
    QList<quint64> m_sums;
    bool m_sumsKnown = false;
    mutable std::array<Piece, kPiecesKept> m_pieces;
    mutable quint64 m_uses = 0;
    mutable std::size_t m_recent = 0; // the piece last used
    std::optional<QList<int>> m_liveRows;
};

} // namespace dbf
