/*
 * Writes bytes at a file position and pushes a file down to the disk, turning each failure into a
 * PlatformError that names the file; standard returns one shared writer.
 */
#include "records/FileWriter.h"

#include "app/PlatformError.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace dbf {

void FileWriter::write(QFile &file, qint64 position, QByteArrayView bytes)
{
    // A failed seek and a short write both count as failure.
    if (!file.seek(position) || file.write(bytes.data(), bytes.size()) != bytes.size())
        throw PlatformError(QStringLiteral("Cannot write to %1: %2.")
                                .arg(QFileInfo(file.fileName()).fileName(), file.errorString()));
}

void FileWriter::flush(QFile &file)
{
    bool ok = file.flush();
#ifdef Q_OS_WIN
    // flush only empties Qt's buffer; _commit or fsync then asks the system to put the data on the
    // disk itself.
    ok = ok && _commit(file.handle()) == 0;
#else
    ok = ok && ::fsync(file.handle()) == 0;
#endif
    if (!ok)
        throw PlatformError(QStringLiteral("Cannot write %1 to the disk: %2.")
                                .arg(QFileInfo(file.fileName()).fileName(), file.errorString()));
}

FileWriter &FileWriter::standard()
{
    static FileWriter writer;
    return writer;
}

} // namespace dbf
