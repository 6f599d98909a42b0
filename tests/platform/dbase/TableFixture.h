#pragma once

#include "platform/dbase/FileWriter.h"
#include "platform/dbase/Table.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A temporary folder with the program's three empty tables.
class TableFolder {
public:
    TableFolder();
    QString path(const QString &fileName) const { return m_dir.filePath(fileName); }
    QString users() const { return path(QStringLiteral("osoby.dbf")); }
    QString groups() const { return path(QStringLiteral("grupa.dbf")); }
    QString readers() const { return path(QStringLiteral("sprzet.dbf")); }
    const QTemporaryDir &dir() const { return m_dir; }

private:
    QTemporaryDir m_dir;
};

struct UserRow {
    int number;
    QString surname;
    QString name = {};
    QString group = {};
    int index = 0;
    QString info = {};
};

// Inserts and posts one user.
void addUser(Table &users, const UserRow &row);
// An open users table holding users numbered 1..count named "S1".."Sn".
std::unique_ptr<Table> usersWith(const TableFolder &folder, int count);
QByteArray fileBytes(const QString &path);
void writeFileBytes(const QString &path, const QByteArray &bytes);

// Counts every write and flush; fails the one numbered failAt (from 1) by throwing, after writing
// the first half of its bytes when tornWrite is set (a write cut short by a crash).
class CountingWriter : public dbf::FileWriter {
public:
    int writes = 0;
    int flushes = 0;
    int steps = 0;
    int failAt = 0;
    bool tornWrite = false;

    void write(QFile &file, qint64 position, QByteArrayView bytes) override;
    void flush(QFile &file) override;
};

#ifdef Q_OS_UNIX
// While it lives, no file of this process may grow past limit bytes: a write across the limit is
// cut short and the next one fails with EFBIG ("File too large"), as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};
#endif
