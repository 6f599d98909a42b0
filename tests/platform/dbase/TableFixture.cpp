/*
 * Helpers for table tests: TableFolder creates the program's tables in a temporary folder, addUser
 * and usersWith fill the users table, and fileBytes and writeFileBytes read and overwrite raw
 * files. CountingWriter counts writes and flushes and throws at a chosen step, optionally after
 * writing half of the bytes. On Unix, FileSizeLimit lowers the process's file-size limit for as
 * long as it lives.
 */
#include "TableFixture.h"

#include "platform/base/PlatformError.h"
#include "records/TableSchemas.h"

#include <QFile>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

TableFolder::TableFolder()
{
    // The tables live in m_dir, so they last only as long as the TableFolder.
    schemas::createProgramTables(m_dir.path());
}

void addUser(Table &users, const UserRow &row)
{
    // Fields are set between insert and post, and the record is stored by post.
    users.insert();
    users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(row.number);
    users.fieldByName(QStringLiteral("SURNAME")).setAsString(row.surname);
    users.fieldByName(QStringLiteral("NAME")).setAsString(row.name);
    users.fieldByName(QStringLiteral("GROUP")).setAsString(row.group);
    users.fieldByName(QStringLiteral("INDEX")).setAsInteger(row.index);
    users.fieldByName(QStringLiteral("INFO")).setAsString(row.info);
    users.post();
}

std::unique_ptr<Table> usersWith(const TableFolder &folder, int count)
{
    // Users 1..count get surnames S1, S2, and so on, with the other fields left as UserRow's
    // defaults; the table is returned open and on its first record.
    auto table = std::make_unique<Table>(folder.users());
    table->open();
    for (int number = 1; number <= count; ++number)
        addUser(*table, {number, QStringLiteral("S%1").arg(number)});
    table->first();
    return table;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives the same empty result as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// One step counter serves both writes and flushes, so failAt counts every call; with failAt 3 and
// the calls write, flush, write, the second write throws. With tornWrite set it first writes half
// of the bytes, which leaves a partly written block behind.
void CountingWriter::write(QFile &file, qint64 position, QByteArrayView bytes)
{
    ++writes;
    if (++steps == failAt) {
        if (tornWrite)
            dbf::FileWriter::write(file, position, bytes.first(bytes.size() / 2));
        throw PlatformError(QStringLiteral("injected write failure"));
    }
    dbf::FileWriter::write(file, position, bytes);
}

void CountingWriter::flush(QFile &file)
{
    ++flushes;
    if (++steps == failAt)
        throw PlatformError(QStringLiteral("injected flush failure"));
    dbf::FileWriter::flush(file);
}

#ifdef Q_OS_UNIX
// The limit and SIGXFSZ handler in force before the object was built, restored by the destructor.
struct FileSizeLimit::Saved {
    rlimit before{};
    void (*handler)(int) = SIG_DFL;
};

FileSizeLimit::FileSizeLimit(qint64 limit) : m_saved(std::make_unique<Saved>())
{
    getrlimit(RLIMIT_FSIZE, &m_saved->before);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    m_saved->handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = m_saved->before;
    // Only the soft limit is lowered; the hard limit stays as it was.
    lowered.rlim_cur = rlim_t(limit);
    setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit()
{
    // Both the previous limit and the previous signal handler come back, so later tests run
    // without the limit.
    setrlimit(RLIMIT_FSIZE, &m_saved->before);
    std::signal(SIGXFSZ, m_saved->handler);
}
#endif
