#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Replaces the file at path with data so that a crash at any moment leaves either the old or the
// new content: a temporary file in the same folder is written, flushed to the disk, given mode 0600
// and renamed over the target, then the folder is flushed. Returns an empty text on success, else
// what failed (the target is then unchanged and the temporary file removed).
QString replaceFileAtomically(const QString &path, const QByteArray &data);
// The same without either flush: a crash may then lose the new file (and the old one), but no reader
// ever sees half of it. For copies of data kept elsewhere, such as exports.
QString replaceFileWithoutDiskFlush(const QString &path, const QByteArray &data);

// The same operation as a replaceable function (tests inject failures).
using FileReplacer = std::function<QString(const QString &path, const QByteArray &data)>;
