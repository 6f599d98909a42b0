/*
 * Reads and appends memo texts kept in fixed-size numbered blocks of a file beside a table. It
 * handles two layouts chosen by MemoKind: in Dbase3 a text runs to an end byte, and in Dbase4 each
 * memo starts with a four-byte signature and a 32-bit length. open() reads the header's next free
 * block and block size, and records the file size and a FileStamp. Reads go through a cached
 * window filled by positional reads and never look past the size measured at open or raised by
 * appends. append() and BulkAppend place new memos after the last block present. They write and
 * flush the data first, then the header's next free block, and leave the stamp distrusted.
 */
#include "platform/dbase/MemoFile.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/FileWriter.h"
#include "platform/files/SafeFile.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace dbf {

namespace {

// The four bytes that open every Dbase4 memo: read() refuses a block without them, and
// storedForm() writes them.
constexpr char kDbase4Signature[] = "\xFF\xFF\x08\x00";
// Caps both a length count that read() will trust and how far textToEndMark() scans.
constexpr qint64 kMaxMemo = 64 * 1024 * 1024; // larger claims are damage, not memos
// Memos are read in windows of this many bytes, so a scan in block order costs few reads.
constexpr qint64 kWindow = 64 * 1024;

} // namespace

MemoFile::MemoFile(const QString &path, MemoKind kind) : m_path(path), m_kind(kind), m_file(path) {}

MemoFile::~MemoFile()
{
    close();
}

// Tries three spellings of the .dbt suffix beside the table and returns the first that exists. If
// none exists, it picks upper case only when the table suffix is exactly "DBF": "/d/SALES.DBF"
// gives "/d/SALES.DBT", and "sales.Dbf" gives "sales.dbt".
QString MemoFile::pathFor(const QString &tablePath)
{
    const QFileInfo info(tablePath);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (const char *suffix : {".dbt", ".DBT", ".Dbt"}) {
        const QString candidate = base + QLatin1String(suffix);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return base + (info.suffix() == QLatin1String("DBF") ? QStringLiteral(".DBT") : QStringLiteral(".dbt"));
}

// The header fills one block. Its first four bytes hold next free block 1, because block 0 is the
// header itself. For Dbase4 it also holds the upper-cased base name (up to 8 Latin-1 bytes) at
// offset 8 and the block size at offset 20, which kindOf() and open() read back; blockSize must be
// at least 22 for these to fit. The file is written atomically with mode 0600 and never replaces
// an existing one.
void MemoFile::create(const QString &path, MemoKind kind, int blockSize)
{
    QByteArray header(blockSize, '\0');
    auto *data = reinterpret_cast<uchar *>(header.data());
    qToLittleEndian<quint32>(1, data);
    if (kind == MemoKind::Dbase4) {
        const QByteArray name = QFileInfo(path).completeBaseName().toUpper().toLatin1().left(8);
        memcpy(data + 8, name.constData(), name.size());
        data[18] = 0x02;
        data[19] = 0x01;
        qToLittleEndian<quint16>(static_cast<quint16>(blockSize), data + 20);
    }
    files::writeFileAtomically(path, header, 0600, files::ExistingTarget::Refuse);
}

MemoKind MemoFile::kindOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return MemoKind::Dbase3; // opening it again tells what is wrong
    const QByteArray header = file.read(22);
    if (header.size() < 22)
        return MemoKind::Dbase3;
    const auto *data = reinterpret_cast<const uchar *>(header.constData());
    // A nonzero block size at offset 20, as create() writes for Dbase4, marks that kind.
    return qFromLittleEndian<quint16>(data + 20) != 0 ? MemoKind::Dbase4 : MemoKind::Dbase3;
}

QString MemoFile::fileName() const
{
    return QFileInfo(m_path).fileName();
}

// Any earlier open is closed first. The stamp is taken before the header is read. The block size
// is 512 unless a Dbase4 header gives a nonzero one. Each refusal closes the file again, so the
// object is left closed.
void MemoFile::open(bool writable)
{
    close();
    if (!QFileInfo::exists(m_path))
        throw PlatformError(QStringLiteral("The memo file %1 is missing.").arg(fileName()));
    if (!m_file.open((writable ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered))
        throw PlatformError(QStringLiteral("Cannot open %1: %2.").arg(m_path, m_file.errorString()));
    m_stamp = FileStamp::of(m_file);
    const QByteArray header = m_file.read(512);
    if (header.size() < 4) {
        close();
        throw PlatformError(QStringLiteral("The memo file %1 is damaged: it has no header.").arg(fileName()));
    }
    const auto *data = reinterpret_cast<const uchar *>(header.constData());
    m_nextFree = qFromLittleEndian<quint32>(data);
    m_blockSize = 512;
    if (m_kind == MemoKind::Dbase4 && header.size() >= 22) {
        const quint16 size = qFromLittleEndian<quint16>(data + 20);
        if (size != 0)
            m_blockSize = size;
    }
    if (m_blockSize < 8) {
        const int size = m_blockSize;
        close();
        throw PlatformError(QStringLiteral("The memo file %1 is damaged: block size %2 is too small.")
                                .arg(fileName())
                                .arg(size));
    }
    // Reads never go past this size, even if the file grows later, unless an append here raises
    // it.
    m_size = m_file.size();
    m_window.clear();
}

void MemoFile::close()
{
    m_file.close();
    m_window.clear();
    m_stamp = FileStamp();
}

// False whenever the stamp was racy at open, and always after an append here, because that
// distrusts the stamp.
bool MemoFile::unchangedSinceRead() const
{
    return m_stamp.isSettled() && FileStamp::of(m_file).sameFileState(m_stamp);
}

qint64 MemoFile::blockCount() const
{
    // Rounds up: 1000 bytes in 512-byte blocks count as 2.
    return (m_size + m_blockSize - 1) / m_blockSize;
}

// Fills into with up to length bytes from position and then shrinks it to what was read; reaching
// end of file just stops early. On Unix, pread retries partial reads and EINTR and leaves the
// QFile position alone.
void MemoFile::readFromFile(qint64 position, qint64 length, QByteArray &into) const
{
    into.resize(length);
    qint64 done = 0;
#ifdef Q_OS_UNIX
    while (done < length) {
        const ssize_t got =
            ::pread(m_file.handle(), into.data() + done, size_t(length - done), off_t(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            into.clear();
            throw PlatformError(QStringLiteral("Cannot read %1: %2.")
                                    .arg(fileName(), QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (got == 0)
            break;
        done += got;
    }
#else
    if (!m_file.seek(position) || (done = m_file.read(into.data(), length)) < 0) {
        into.clear();
        throw PlatformError(QStringLiteral("Cannot read %1: %2.").arg(fileName(), m_file.errorString()));
    }
#endif
    into.truncate(done);
}

QByteArrayView MemoFile::bytesAt(qint64 position, qint64 length) const
{
    // The request is clamped to the measured size. The returned view points into m_window, so the
    // next call that refills the window invalidates it.
    length = qMin(length, m_size - position);
    if (length <= 0)
        return {};
    const qint64 windowEnd = m_windowStart + m_window.size();
    // On a miss the window restarts at position and holds at least length bytes, and up to kWindow
    // when the file has them. For example, with the window at [0, 65536), a request for 8 bytes at
    // 65530 refills from 65530.
    if (position < m_windowStart || position + length > windowEnd) {
        // Plain positional reads, never a map of the file: a map crashes the program when someone
        // cuts the file shorter while it is open, where a read just comes back short.
        m_windowStart = position;
        readFromFile(position, qMax(length, qMin(kWindow, m_size - position)), m_window);
        if (length > m_window.size())
            throw PlatformError(
                QStringLiteral("%1 was cut to %2 bytes after it was opened; memos past that are gone")
                    .arg(fileName())
                    .arg(position + m_window.size()));
    }
    return QByteArrayView(m_window).sliced(position - m_windowStart, length);
}

QByteArray MemoFile::read(quint32 block) const
{
    const qint64 position = qint64(block) * m_blockSize;
    // Block 0 is the header, so it never holds a memo.
    if (block == 0 || position >= m_size)
        throw PlatformError(QStringLiteral("memo block %1 lies past the end of %2 (%3 blocks)")
                                .arg(block)
                                .arg(fileName())
                                .arg(blockCount()));
    if (m_kind == MemoKind::Dbase4) {
        const QByteArrayView head = bytesAt(position, 8);
        if (head.size() < 8 || !head.startsWith(QByteArrayView(kDbase4Signature, 4)))
            throw PlatformError(
                QStringLiteral("memo block %1 of %2 does not start a memo").arg(block).arg(fileName()));
        const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
        // The count is the text's length, so every byte it covers is text, 1A included.
        if (length >= 8 && length <= kMaxMemo && position + length <= m_size)
            return bytesAt(position + 8, length - 8).toByteArray();
        // A count no writer could mean: the text runs to its end mark, as other readers take it.
        // Without one the memo was cut short, and then nothing of it is trusted.
        bool closed = false;
        // The fallback stops at the first 1A, 1F or NUL.
        QByteArray text = textToEndMark(position + 8, QByteArrayView("\x1A\x1F\0", 3), closed);
        if (!closed)
            throw PlatformError(QStringLiteral("the memo at block %1 of %2 claims %3 bytes, %4, and no end "
                                               "mark closes its text")
                                    .arg(block)
                                    .arg(fileName())
                                    .arg(length)
                                    .arg(length < 8 ? QStringLiteral("fewer than its 8-byte header")
                                                    : QStringLiteral("past the end of the file")));
        return text;
    }
    // dBASE III: the text runs to the first 1A, across blocks when needed.
    bool closed = false;
    // The closed flag is ignored here: an unclosed text is returned as far as it reaches, up to
    // the measured size or kMaxMemo.
    return textToEndMark(position, QByteArrayView("\x1A", 1), closed);
}

QByteArray MemoFile::textToEndMark(qint64 position, QByteArrayView marks, bool &closed) const
{
    QByteArray bytes;
    closed = false;
    // Goes block by block, so each bytesAt() view is used before the next call can refill the
    // window. The cap is checked once per block, so the result can pass kMaxMemo by less than one
    // block.
    for (qint64 at = position; at < m_size && bytes.size() < kMaxMemo;) {
        const qint64 blockEnd = (at / m_blockSize + 1) * m_blockSize;
        const QByteArrayView chunk = bytesAt(at, blockEnd - at);
        const auto *mark = std::find_first_of(chunk.begin(), chunk.end(), marks.begin(), marks.end());
        bytes.append(QByteArrayView(chunk.begin(), mark));
        if (mark != chunk.end()) {
            closed = true;
            break;
        }
        at = blockEnd;
    }
    return bytes;
}

// The length field in the Dbase4 head counts the 8-byte head plus the text. The result is padded
// with zeros to whole blocks. For example, 5 text bytes in 512-byte blocks store 8+5+1 = 14 bytes
// with a count of 13, then 498 zeros. In Dbase3, 600 bytes plus the two 1A bytes take 2 blocks.
QByteArray MemoFile::storedForm(const QByteArray &bytes) const
{
    QByteArray stored;
    if (m_kind == MemoKind::Dbase4) {
        stored.resize(8);
        memcpy(stored.data(), kDbase4Signature, 4);
        qToLittleEndian<quint32>(static_cast<quint32>(bytes.size() + 8), stored.data() + 4);
        stored.append(bytes);
        // Not counted: the end mark that readers which stop at a mark instead of the count look for.
        stored.append('\x1F');
    } else {
        stored = bytes + "\x1A\x1A";
    }
    const qint64 blocks = (stored.size() + m_blockSize - 1) / m_blockSize;
    stored.append(QByteArray(blocks * m_blockSize - stored.size(), '\0'));
    return stored;
}

// Overwrites only the first four header bytes, then flushes.
void MemoFile::writeNextFree(quint32 nextFree, FileWriter &writer)
{
    QByteArray header(4, '\0');
    qToLittleEndian<quint32>(nextFree, header.data());
    writer.write(m_file, 0, header);
    writer.flush(m_file);
}

quint32 MemoFile::append(const QByteArray &bytes, FileWriter &writer)
{
    // Always after everything in the file: the header's next free block is not trusted, since a
    // damaged one could point into live memos or far past the end.
    if (blockCount() >= 0xFFFFFFFFll)
        throw PlatformError(QStringLiteral("The memo file %1 is full.").arg(fileName()));
    // At least block 1, so the header block is never written over.
    const quint32 block = static_cast<quint32>(qMax<qint64>(blockCount(), 1));
    const QByteArray stored = storedForm(bytes);
    writer.write(m_file, qint64(block) * m_blockSize, stored);
    writer.flush(m_file);
    m_window.clear();
    // For example, block 4 with 1024 stored bytes in 512-byte blocks gives next free block 6. The
    // measured size is raised so read() accepts the new blocks.
    const quint32 nextFree = block + static_cast<quint32>(stored.size() / m_blockSize);
    m_size = qMax(m_size, qint64(nextFree) * m_blockSize);
    writeNextFree(nextFree, writer);
    m_nextFree = nextFree;
    m_stamp = FileStamp::of(m_file);
    m_stamp.distrust();
    return block;
}

// Records the file size, measured size, next free block and first four header bytes, so putBack()
// can restore them. Memos go after every block present, starting at block 1 or later.
MemoFile::BulkAppend::BulkAppend(MemoFile &memo)
    : m_memo(memo), m_sizeBefore(memo.m_file.size()), m_measuredBefore(memo.m_size),
      m_nextFreeBefore(memo.m_nextFree)
{
    memo.readFromFile(0, 4, m_headBefore);
    const quint32 first = static_cast<quint32>(qMax<qint64>(memo.blockCount(), 1));
    m_position = qint64(first) * memo.m_blockSize;
    m_next = first;
}

quint32 MemoFile::BulkAppend::add(const QByteArray &bytes, FileWriter &writer)
{
    constexpr qsizetype Piece = 1024 * 1024;
    const QByteArray stored = m_memo.storedForm(bytes);
    // Buffered memos go out in pieces of about 1 MiB, without a flush. A memo larger than one
    // piece is written on its own, in the next piece. m_touched records that the file may now
    // differ.
    if (!m_stored.isEmpty() && m_stored.size() + stored.size() > Piece) {
        m_touched = true;
        writer.write(m_memo.m_file, m_position, m_stored);
        m_position += m_stored.size();
        m_stored.resize(0); // the room stays for the next piece
    }
    if (m_stored.capacity() < Piece)
        m_stored.reserve(Piece);
    // The block number is taken before this memo is buffered, so it is where this memo starts;
    // m_next then points past everything buffered.
    const auto block = static_cast<quint32>(m_next);
    m_stored.append(stored);
    m_next = (m_position + m_stored.size()) / m_memo.m_blockSize;
    if (m_next > 0xFFFFFFFFll)
        throw PlatformError(QStringLiteral("The memo file %1 is full.").arg(m_memo.fileName()));
    return block;
}

void MemoFile::BulkAppend::finish(FileWriter &writer)
{
    // Set before any write, so if the write or flush below throws, putBack() still cuts the file
    // back.
    m_touched = true;
    if (!m_stored.isEmpty())
        writer.write(m_memo.m_file, m_position, m_stored);
    m_stored = QByteArray();
    writer.flush(m_memo.m_file);
    m_memo.writeNextFree(static_cast<quint32>(m_next), writer);
    m_memo.m_window.clear();
    // The same bookkeeping as append(): the window is dropped, the size raised and the stamp
    // distrusted.
    m_memo.m_size = qMax(m_memo.m_size, m_next * m_memo.m_blockSize);
    m_memo.m_nextFree = static_cast<quint32>(m_next);
    m_memo.m_stamp = FileStamp::of(m_memo.m_file);
    m_memo.m_stamp.distrust();
}

void MemoFile::BulkAppend::putBack(FileWriter &writer)
{
    m_stored = QByteArray();
    m_memo.m_window.clear();
    m_memo.m_size = m_measuredBefore;
    m_memo.m_nextFree = m_nextFreeBefore;
    // The in-memory values are always restored. The file is cut back and its header rewritten only
    // when something may have reached it, whether or not finish() ran.
    if (!m_touched)
        return; // nothing reached the file
    if (!m_memo.m_file.resize(m_sizeBefore))
        throw PlatformError(QStringLiteral("%1 could not be cut back to %2 bytes: %3.")
                                .arg(m_memo.fileName())
                                .arg(m_sizeBefore)
                                .arg(m_memo.m_file.errorString()));
    writer.write(m_memo.m_file, 0, m_headBefore);
    writer.flush(m_memo.m_file);
    m_memo.m_stamp = FileStamp::of(m_memo.m_file);
    m_memo.m_stamp.distrust();
}

} // namespace dbf
