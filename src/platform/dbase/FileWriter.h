#pragma once

#include <QByteArrayView>

class QFile;

namespace dbf {

// Every byte the table layer stores goes through one FileWriter: a positioned write and a flush
// that reaches the disk. Tests replace it to fail the Nth step and check what a crash there leaves.
class FileWriter {
public:
    virtual ~FileWriter() = default;
    // Writes bytes at position; throws PlatformError naming the file when not all were written.
    virtual void write(QFile &file, qint64 position, QByteArrayView bytes);
    // Pushes everything written so far to the disk; throws PlatformError on failure.
    virtual void flush(QFile &file);

    static FileWriter &standard();
};

} // namespace dbf
