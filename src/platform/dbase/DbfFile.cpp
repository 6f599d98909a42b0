#include "platform/dbase/DbfFile.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/FileLock.h"
#include "platform/dbase/FileWriter.h"

#include <QFileInfo>
#include <QHashFunctions>
#include <limits>

#ifndef Q_OS_WIN
#include <cerrno>
#include <unistd.h>
#endif

namespace dbf {

namespace {

// A ReadWrite table is summed, and its rows read, in blocks of this many bytes.
constexpr qint64 kBlock = 64 * 1024;

// One read of up to length bytes at position: how many it got, 0 at the end of the file, -1 when the
// file cannot be read. Where the system can, without moving the file's position.
qint64 readSomeAt(const QFile &file, qint64 position, char *into, qint64 length)
{
#ifdef Q_OS_WIN
    QFile &moved = const_cast<QFile &>(file);
    return moved.seek(position) ? moved.read(into, length) : -1;
#else
    ssize_t got;
    do
        got = ::pread(file.handle(), into, size_t(length), off_t(position));
    while (got < 0 && errno == EINTR);
    return got;
#endif
}

// Reads up to length bytes at position: fewer at the end of the file, -1 when the file cannot be read.
qint64 readAt(const QFile &file, qint64 position, char *into, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const qint64 got = readSomeAt(file, position + done, into + done, length - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Why the last readAt() failed.
QString readError(const QFile &file)
{
#ifdef Q_OS_WIN
    return file.errorString();
#else
    Q_UNUSED(file);
    return qt_error_string(errno);
#endif
}

quint64 sumOf(QByteArrayView bytes)
{
    return qHashBits(bytes.data(), size_t(bytes.size()), size_t(0x9e3779b97f4a7c15ULL));
}

} // namespace

DbfFile::DbfFile(const QString &path) : m_path(path), m_file(path) {}

DbfFile::~DbfFile()
{
    close();
}

QString DbfFile::fileName() const
{
    return QFileInfo(m_path).fileName();
}

void DbfFile::open(Mode mode)
{
    close();
    m_mode = mode;
    if (!QFileInfo::exists(m_path))
        throw PlatformError(QStringLiteral("Table %1 does not exist.").arg(m_path));
    const bool writable = mode == Mode::ReadWrite || mode == Mode::Append;
    const QIODevice::OpenMode openMode =
        (writable ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered;
    if (!m_file.open(openMode))
        throw PlatformError(QStringLiteral("Cannot open %1: %2.").arg(m_path, m_file.errorString()));
    if (writable) {
        if (!tryLockExclusive(m_file)) {
            m_file.close();
            throw PlatformError(
                QStringLiteral("%1 is in use by another copy of the program.").arg(fileName()));
        }
        m_locked = true;
    }
    try {
        readAll();
    } catch (...) {
        close();
        throw;
    }
}

void DbfFile::reload()
{
    readAll();
}

bool DbfFile::unchangedSinceRead()
{
    const FileStamp now = FileStamp::of(m_file);
    if (!now.sameFileState(m_stamp))
        return false;
    if (m_stamp.isSettled())
        return true;
    // The bytes are read after the new stamp was taken, so a match makes that stamp trustworthy.
    if (!sumsMatch())
        return false;
    m_stamp = now;
    return true;
}

bool DbfFile::sumsMatch()
{
    // Read a block at a time, not through a map of the file: a file cut short by another writer
    // meanwhile would fault on access. Only a ReadWrite table knows its sums.
    if (!m_sumsKnown)
        return false;
    QByteArray block(kBlock, Qt::Uninitialized);
    for (qsizetype i = 0;; ++i) {
        const qint64 got = readAt(m_file, i * kBlock, block.data(), kBlock);
        if (got < 0)
            return false;
        if (got == 0)
            return i == m_sums.size();
        if (i >= m_sums.size() || sumOf(QByteArrayView(block.constData(), got)) != m_sums[i])
            return false;
        if (got < kBlock)
            return i + 1 == m_sums.size();
    }
}

void DbfFile::sumWholeFile(QByteArrayView head, const DbfHeader &header, qint64 rows, const QByteArray &tail)
{
    m_sums.clear();
    m_sumsKnown = false;
    const qint64 length = header.recordLength;
    const qint64 afterRows = header.headerLength + rows * length;
    QList<int> live;
    live.reserve(rows);
    qint64 nextRow = 0; // the next row whose first byte, its deletion flag, is still to be seen
    bool same = true;   // the file as the header, the count and the tail were read from it
    QByteArray block(kBlock, Qt::Uninitialized);
    qint64 at = 0;
    while (true) {
        const qint64 got = readAt(m_file, at, block.data(), kBlock);
        if (got < 0)
            throw PlatformError(QStringLiteral("Cannot read %1: %2.").arg(m_path, readError(m_file)));
        if (got == 0)
            break;
        const QByteArrayView piece(block.constData(), got);
        if (at == 0)
            same = piece.startsWith(head);
        m_sums.append(sumOf(piece));
        for (qint64 flag = header.headerLength + nextRow * length; nextRow < rows && flag < at + got;
             ++nextRow, flag += length) {
            if (block[flag - at] != '*')
                live.append(int(nextRow));
        }
        // What follows the rows in this block.
        const qint64 from = qMax(at, afterRows);
        if (same && from < at + got)
            same = QByteArrayView(tail)
                       .sliced(qMin(from - afterRows, qint64(tail.size())))
                       .startsWith(piece.sliced(from - at));
        at += got;
        if (got < kBlock)
            break;
    }
    // Changed between the first read and this one: the next look reads it again.
    if (!same || nextRow != rows || at != afterRows + tail.size())
        return;
    m_sumsKnown = true;
    m_liveRows = std::move(live);
}

const DbfFile::Piece &DbfFile::pieceOf(int row) const
{
    Q_ASSERT(row >= 0 && row < m_rows);
    const int length = m_header.recordLength;
    const int perPiece = int(qMax<qint64>(1, kBlock / length));
    const int first = row - row % perPiece;
    const qsizetype end = qsizetype(row - first + 1) * length;
    const auto holds = [&](const Piece &kept) { return kept.firstRow == first && kept.bytes.size() >= end; };
    if (holds(m_pieces[m_recent])) // a walk over the rows stays in one piece for a while
        return m_pieces[m_recent];
    Piece *piece = nullptr;
    Piece *oldest = &m_pieces.front();
    for (Piece &kept : m_pieces) {
        if (holds(kept)) {
            piece = &kept;
            break;
        }
        if (kept.lastUse < oldest->lastUse)
            oldest = &kept;
    }
    if (!piece) {
        // Changed by someone else since: what is kept would not go with what is read now.
        if (!FileStamp::of(m_file).sameFileState(m_stamp))
            forgetPieces();
        piece = oldest;
        piece->bytes.resize(qsizetype(qMin(perPiece, m_rows - first)) * length);
        const qint64 got = qMax<qint64>(0, readAt(m_file, m_header.headerLength + qint64(first) * length,
                                                  piece->bytes.data(), piece->bytes.size()));
        memset(piece->bytes.data() + got, ' ', size_t(piece->bytes.size() - got));
        piece->firstRow = first;
        piece->rowsRead = int(got / length);
    }
    piece->lastUse = ++m_uses;
    m_recent = std::size_t(piece - m_pieces.data());
    return *piece;
}

const char *DbfFile::pieceRecord(int row) const
{
    const Piece &piece = pieceOf(row);
    return piece.bytes.constData() + qsizetype(row - piece.firstRow) * m_header.recordLength;
}

bool DbfFile::isPresent(int row) const
{
    if (m_mode != Mode::ReadWrite)
        return true;
    const Piece &piece = pieceOf(row);
    return row - piece.firstRow < piece.rowsRead;
}

void DbfFile::forgetPieces() const
{
    for (Piece &piece : m_pieces) {
        piece.firstRow = -1;
        piece.lastUse = 0;
    }
}

void DbfFile::put(qint64 position, QByteArrayView bytes, FileWriter &writer)
{
    // The sums the file will have: each block written to must still hold what was last read or
    // written, or someone else changed it and no sum of it is known.
    QList<quint64> sums;
    bool known = m_mode == Mode::ReadWrite && m_sumsKnown;
    if (known) {
        sums = m_sums;
        const qint64 end = position + bytes.size();
        QByteArray block;
        for (qint64 first = position / kBlock * kBlock; first < end; first += kBlock) {
            const qsizetype i = first / kBlock;
            block.resize(kBlock);
            const qint64 got = readAt(m_file, first, block.data(), kBlock);
            known = got >= 0 && i <= sums.size() &&
                    (i < sums.size() ? sumOf(QByteArrayView(block.constData(), got)) == sums[i] : got == 0);
            if (!known)
                break;
            block.truncate(got);
            if (block.size() < qMin(kBlock, end - first))
                block.resize(qMin(kBlock, end - first), '\0'); // as the file gets it
            const qint64 from = qMax(position, first);
            const qint64 to = qMin(end, first + kBlock);
            memcpy(block.data() + (from - first), bytes.data() + (from - position), size_t(to - from));
            if (i < sums.size())
                sums[i] = sumOf(block);
            else
                sums.append(sumOf(block));
        }
    }
    m_sumsKnown = false; // until the write is done
    m_liveRows.reset();
    forgetPieces();
    writer.write(m_file, position, bytes);
    if (known) {
        m_sums = std::move(sums);
        m_sumsKnown = true;
    }
}

void DbfFile::restamp()
{
    m_stamp = FileStamp::of(m_file);
    m_stamp.distrust();
}

void DbfFile::close()
{
    if (m_locked)
        unlock(m_file);
    m_locked = false;
    m_file.close();
    m_image.clear();
    m_staged = 0;
    m_written = 0;
    m_touched = false;
    m_tail.clear();
    m_stamp = FileStamp();
    m_rows = 0;
    m_sums.clear();
    m_sumsKnown = false;
    m_liveRows.reset();
    forgetPieces();
    m_findings.clear();
}

namespace {

// The finding of a header that counts more records than the file holds; tail is what follows the
// whole records.
QString recordsMissing(const DbfHeader &header, qint64 whole, qint64 rest, const QByteArray &tail)
{
    QString text = QStringLiteral("the header counts %1 records but only %2 are present")
                       .arg(header.recordCount)
                       .arg(whole);
    if (rest > 0 && !(rest == 1 && tail == "\x1A"))
        text += QStringLiteral(", and the last record is cut short (%1 of %2 bytes)")
                    .arg(rest)
                    .arg(header.recordLength);
    return text + QStringLiteral("; %1 records are read").arg(whole);
}

// The file from its current position to the size it has now, in a buffer of exactly that size: a
// table's image is held for as long as the table is open, and reading it as a stream would leave
// it in a buffer of up to twice its size.
QByteArray readWhole(QFile &file)
{
    const qint64 size = qMax<qint64>(0, file.size() - file.pos());
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 now = file.read(bytes.data() + got, size - got);
        if (now <= 0)
            break;
        got += now;
    }
    bytes.truncate(got);
    return bytes;
}

} // namespace

void DbfFile::readAll()
{
    // Stamped before reading: a write during the read shows as a change at the next look.
    FileStamp stamp = FileStamp::of(m_file);
    if (!m_file.seek(0))
        throw PlatformError(QStringLiteral("Cannot read %1: %2.").arg(m_path, m_file.errorString()));
    // A header is never longer than 64 KiB (its length is a 16-bit number).
    const bool headerOnly = !holdsRows();
    QByteArray bytes = headerOnly ? m_file.read(0x10000) : readWhole(m_file);
    if (m_file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("Cannot read %1: %2.").arg(m_path, m_file.errorString()));
    DbfHeader header = DbfHeader::parse(bytes, fileName());

    const qint64 body = (headerOnly ? m_file.size() : bytes.size()) - header.headerLength;
    const qint64 whole = body / header.recordLength;
    const qint64 rest = body % header.recordLength;
    const qint64 rows = qMin<qint64>(header.recordCount, whole);
    const qint64 afterRows = header.headerLength + rows * header.recordLength;
    // A scan holds no rows, but looks at what follows them as a full read does: the tail is
    // normally the one end mark, and only its size and last byte matter when it is long.
    QByteArray tail;
    qint64 tailSize = 0;
    if (headerOnly) {
        tailSize = m_file.size() - afterRows;
        // An append puts back all of it after a failure; a scan only looks.
        const qint64 looked = m_mode != Mode::Scan || tailSize <= 0x10000 ? tailSize : 1;
        if (looked > 0 && m_file.seek(afterRows + tailSize - looked))
            tail = m_file.read(looked);
    } else {
        tail = bytes.mid(afterRows);
        tailSize = tail.size();
    }
    QList<Finding> findings;
    if (header.recordCount > whole) {
        findings.append({Finding::Level::Error, recordsMissing(header, whole, rest, tail)});
    } else if (tailSize == 0) {
        findings.append(
            {Finding::Level::Note, QStringLiteral("the end mark (1A) after the last record is missing")});
    } else if (!(tailSize == 1 && tail == "\x1A")) {
        const qint64 uncounted = (tailSize - (tail.endsWith('\x1A') ? 1 : 0)) / header.recordLength;
        findings.append(
            {Finding::Level::Note,
             uncounted > 0
                 ? QStringLiteral("%1 uncounted record(s) after the last counted one are ignored")
                       .arg(uncounted)
                 : QStringLiteral("%1 stray byte(s) after the last record are ignored").arg(tailSize)});
    }
    if (headerOnly) {
        if (m_mode != Mode::Scan && tail.size() != qMax<qint64>(0, tailSize))
            throw PlatformError(QStringLiteral("Cannot read %1: %2.").arg(m_path, m_file.errorString()));
        forgetPieces();
        m_liveRows.reset();
        if (m_mode == Mode::ReadWrite)
            sumWholeFile(QByteArrayView(bytes).first(header.headerLength), header, rows, tail);
        bytes.truncate(header.headerLength);
        bytes.squeeze(); // the header is held for as long as the table is open, not the 64 KiB read
        m_image = std::move(bytes);
        m_staged = 0;
        if (m_mode != Mode::Scan)
            m_tail = std::move(tail);
        else
            m_tail.clear();
        m_stamp = stamp;
        m_header = std::move(header);
        m_rows = static_cast<int>(rows);
        m_findings = std::move(findings);
        return;
    }
    m_tail = bytes.mid(afterRows);
    bytes.truncate(afterRows);
    m_image = std::move(bytes);
    m_staged = 0;
    m_stamp = stamp;
    m_header = std::move(header);
    m_rows = static_cast<int>(rows);
    m_findings = std::move(findings);
}

int DbfFile::readRows(int firstRow, int count, QByteArray &into)
{
    count = qBound(0, count, m_rows - firstRow);
    const qint64 length = qint64(count) * m_header.recordLength;
    into.resize(length);
    if (count == 0)
        return 0;
    const qint64 got =
        readAt(m_file, m_header.headerLength + qint64(firstRow) * m_header.recordLength, into.data(), length);
    if (got < 0)
        throw PlatformError(QStringLiteral("Cannot read %1: %2.").arg(m_path, readError(m_file)));
    if (got < length)
        throw PlatformError(QStringLiteral("Cannot read %1: it was cut short while it was read, before "
                                           "record %2.")
                                .arg(m_path)
                                .arg(firstRow + 1 + got / m_header.recordLength));
    return count;
}

void DbfFile::writeRecord(int row, const QByteArray &bytes, FileWriter &writer)
{
    Q_ASSERT(m_mode == Mode::ReadWrite && bytes.size() == m_header.recordLength && row >= 0 && row < m_rows);
    const qint64 position = m_header.headerLength + qint64(row) * m_header.recordLength;
    put(position, bytes, writer);
    writer.flush(m_file);
    restamp();
}

int DbfFile::appendRecord(const QByteArray &bytes, FileWriter &writer)
{
    Q_ASSERT(bytes.size() == m_header.recordLength);
    const int row = m_rows;
    const qint64 position = m_header.headerLength + qint64(row) * m_header.recordLength;
    put(position, bytes + '\x1A', writer);
    writer.flush(m_file);
    // Memory follows only once the count is on disk: a failure before leaves an uncounted
    // record that the next append overwrites.
    const QDate today = QDate::currentDate();
    const QByteArray dateAndCount = DbfHeader::dateAndCount(today, static_cast<quint32>(row + 1));
    put(1, dateAndCount, writer);
    writer.flush(m_file);
    if (holdsRows()) {
        m_image.reserve(m_image.size() + bytes.size()); // exactly: no room to spare
        m_image.append(bytes);
    }
    takeAppended(bytes.size(), dateAndCount, today);
    return row;
}

namespace {

// Records staged for an append to a table opened for Append go to the file once they take this many
// bytes.
constexpr qsizetype kAppendPiece = 1024 * 1024;

} // namespace

void DbfFile::beginAppend(qint64 count)
{
    Q_ASSERT((m_mode == Mode::ReadWrite || m_mode == Mode::Append) && m_staged == 0 && count >= 0);
    if (m_rows + count > std::numeric_limits<qint32>::max())
        throw PlatformError(QStringLiteral("%1 cannot hold %2 more records.").arg(fileName()).arg(count));
    m_written = 0;
    m_touched = false;
    // Exactly the room they and the end mark take: none to spare for a large append.
    const qint64 room = count * m_header.recordLength + 1;
    m_image.reserve(m_image.size() + (m_mode == Mode::Append
                                          ? qMin<qint64>(room, kAppendPiece + m_header.recordLength + 1)
                                          : room));
}

qsizetype DbfFile::rowsEnd() const
{
    return m_header.headerLength + (holdsRows() ? qsizetype(m_rows) * m_header.recordLength : 0);
}

void DbfFile::stage(QByteArrayView record, FileWriter &writer)
{
    Q_ASSERT(record.size() == m_header.recordLength);
    m_image.append(record);
    m_staged += record.size();
    if (m_mode != Mode::Append || m_staged < kAppendPiece)
        return;
    // Uncounted until the count is written: a crash leaves them to be overwritten by the next append.
    m_touched = true;
    const qint64 position = m_header.headerLength + qint64(m_rows) * m_header.recordLength + m_written;
    put(position, QByteArrayView(m_image).sliced(rowsEnd()), writer);
    m_written += m_staged;
    m_image.truncate(rowsEnd());
    m_staged = 0;
}

void DbfFile::forgetStaged()
{
    m_image.truncate(rowsEnd());
    m_staged = 0;
    m_written = 0;
    m_image.squeeze(); // and the room made for them
}

void DbfFile::dropStaged(FileWriter &writer)
{
    forgetStaged();
    if (!std::exchange(m_touched, false))
        return;
    putBack(m_header.headerLength + qint64(m_rows) * m_header.recordLength, m_image.mid(1, 7), writer);
}

int DbfFile::commitAppend(FileWriter &writer)
{
    Q_ASSERT(m_header.recordLength > 0 && m_staged % m_header.recordLength == 0);
    const int first = m_rows;
    const qint64 bytes = m_written + m_staged;
    const qint64 count = bytes / m_header.recordLength;
    const qint64 position = m_header.headerLength + qint64(first) * m_header.recordLength;
    const QByteArray dateAndCountBefore = m_image.mid(1, 7);
    const QDate today = QDate::currentDate();
    const QByteArray dateAndCount = DbfHeader::dateAndCount(today, static_cast<quint32>(first + count));
    try {
        m_touched = true;
        m_image.append('\x1A'); // written with the end mark, in place: the records are not copied
        put(position + m_written, QByteArrayView(m_image).sliced(rowsEnd()), writer);
        m_image.chop(1);
        writer.flush(m_file);
        put(1, dateAndCount, writer);
        writer.flush(m_file);
    } catch (const PlatformError &error) {
        forgetStaged();
        m_touched = false;
        try {
            putBack(position, dateAndCountBefore, writer);
        } catch (const PlatformError &undo) {
            throw PutBackFailed(QStringLiteral("%1 %2").arg(WithFullStop(error.message()), undo.message()));
        }
        throw;
    }
    m_touched = false;
    m_written = 0;
    takeAppended(bytes, dateAndCount, today);
    if (!holdsRows()) {
        m_image.truncate(rowsEnd());
        m_image.squeeze();
    }
    return first;
}

void DbfFile::putBack(qint64 position, const QByteArray &dateAndCount, FileWriter &writer)
{
    // The count first: from then on whatever lies past the old rows is uncounted.
    restamp();
    m_sumsKnown = false; // the file is cut back below: it is read again at the next look
    put(1, dateAndCount, writer);
    writer.flush(m_file);
    if (!m_file.resize(position + m_tail.size()))
        throw PlatformError(QStringLiteral("%1 could not be cut back to %2 bytes: %3.")
                                .arg(fileName())
                                .arg(position + m_tail.size())
                                .arg(m_file.errorString()));
    if (!m_tail.isEmpty())
        put(position, m_tail, writer);
    writer.flush(m_file);
    restamp();
}

void DbfFile::takeAppended(qint64 bytes, const QByteArray &dateAndCount, QDate today)
{
    memcpy(m_image.data() + 1, dateAndCount.constData(), dateAndCount.size());
    m_staged = 0;
    // The end mark now follows the new records, over the start of whatever followed the old last one.
    m_tail = QByteArray("\x1A") + m_tail.mid(bytes + 1);
    m_rows += static_cast<int>(bytes / m_header.recordLength);
    m_header.recordCount = static_cast<quint32>(m_rows);
    m_header.updateYear = today.year() - 1900;
    m_header.updateMonth = today.month();
    m_header.updateDay = today.day();
    restamp();
}

void DbfFile::markDeleted(int row, FileWriter &writer)
{
    Q_ASSERT(m_mode == Mode::ReadWrite && row >= 0 && row < m_rows);
    const qint64 position = m_header.headerLength + qint64(row) * m_header.recordLength;
    put(position, QByteArrayView("*", 1), writer);
    writer.flush(m_file);
    restamp();
}

} // namespace dbf
