/*
 * Tests for writing files atomically: SafeFile writes into a temporary file beside the target,
 * kept owner-only while incomplete, and commit() renames it over the target, while finish() leaves
 * the complete file under its temporary name so that several files can be switched later.
 * writeFileAtomically does the whole sequence in one call, with ExistingTarget choosing whether an
 * existing target is replaced or refused. failNextStepForTesting makes one chosen step fail with a
 * given errno, so each step's message and leftovers can be checked. The tests also cover the
 * umask, symbolic links, removal of stale temporaries and very long names.
 */
#include "platform/base/PlatformError.h"
#include "platform/files/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using files::ExistingTarget;
using files::SafeFile;
using files::Step;

Q_DECLARE_METATYPE(files::Step)
Q_DECLARE_METATYPE(files::ExistingTarget)

namespace {

// Runs the action and returns the message of a PlatformError it throws, or an empty string when
// nothing is thrown; exceptions of any other type pass through to the test.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const PlatformError &error) {
        return error.message();
    }
    return {};
}

// Hidden entries are included so that dot-prefixed temporaries show up, and sorting by name keeps
// comparisons with fixed lists stable.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as the text <missing>, so a comparison with any expected
    // contents fails visibly instead of matching an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failing QVERIFY here returns only from this helper, so the calling test keeps running with
    // whatever file exists.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

int modeOf(const QString &path)
{
    struct stat info{};
    // lstat reports on a symbolic link itself rather than on the file it points at; only the
    // permission bits 07777 are kept, and -1 means the path could not be examined.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// A name of the writer's own making for a process id.
QString writerName(const QString &target, qint64 pid, const QString &letters = QStringLiteral("aB3dE9"))
{
    // Builds a hidden name in the writer's pattern: a leading dot, the target's name, a fixed
    // marker, the process id and six letters and digits.
    return QStringLiteral(".%1.dorvane-write-%2-%3").arg(target).arg(pid).arg(letters);
}

void makeOld(const QString &path)
{
    // Setting both access and modification time to 1,000,000,000 seconds after the epoch makes the
    // file older than the running test process.
    const struct utimbuf times{1'000'000'000, 1'000'000'000}; // 2001
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// A process id no process has (beyond any pid_max).
constexpr qint64 GonePid = INT_MAX - 1;

} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT
private slots:
    void replacesInPiecesWithTheCallersMode_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        // The umask must not change the final mode: under 077, for example, a mode of 0644 would
        // become 0600 if the umask were applied, yet 0644 is expected.
        QTest::newRow("0600 under 022") << 022 << 0600;
        QTest::newRow("0644 under 077") << 077 << 0644;
        QTest::newRow("0640 under 0") << 0 << 0640;
    }
    void replacesInPiecesWithTheCallersMode()
    {
        QFETCH(int, umask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("osoby.csv"));
        put(target, "old contents");
        // The umask is set only around the SafeFile's life and restored afterwards, because it is
        // process-wide and would otherwise affect the following tests.
        const mode_t previous = ::umask(mode_t(umask));
        {
            SafeFile file(target, mode);
            // The temporary file lies in the target's folder, so the final rename stays within one
            // file system.
            QCOMPARE(QFileInfo(file.temporaryPath()).absolutePath(), QFileInfo(target).absolutePath());
            QVERIFY(files::isWriterTemporaryName(QFileInfo(file.temporaryPath()).fileName().toUtf8()));
            QCOMPARE(modeOf(file.temporaryPath()), 0600); // owner only while incomplete
            file.write("first,");
            file.write(QByteArray(100'000, 'x'));
            // Until commit() the target still holds its old contents, even after 100,006 bytes
            // have been written.
            QCOMPARE(contents(target), QByteArray("old contents"));
            file.commit();
        }
        ::umask(previous);
        QCOMPARE(contents(target), "first," + QByteArray(100'000, 'x'));
        QCOMPARE(modeOf(target), mode);
        // After the commit the folder holds the target alone, with no temporary file left behind.
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("osoby.csv")});
    }

    // A failure at any step reports the file, the step and the system's cause, leaves the target as it
    // was (the folder's flush comes after the rename) and no temporary file.
    void failureAtEachStep_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("create") << Step::Create << QStringLiteral("Cannot create a temporary file beside") << false;
        QTest::newRow("write") << Step::Write << QStringLiteral("Cannot write") << false;
        QTest::newRow("mode") << Step::SetMode << QStringLiteral("Cannot set the mode of") << false;
        QTest::newRow("flush") << Step::Flush << QStringLiteral("Cannot flush") << false;
        QTest::newRow("close") << Step::Close << QStringLiteral("Cannot close") << false;
        QTest::newRow("rename") << Step::Rename << QStringLiteral("Cannot rename the temporary file to") << false;
        QTest::newRow("folder") << Step::FlushFolder << QStringLiteral("Cannot flush the folder") << true;
    }
    void failureAtEachStep()
    {
        QFETCH(Step, step);
        QFETCH(QString, words);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Dorvane.reg"));
        put(target, "old");
        // The next pass through the given step fails with ENOSPC, and its text must end the error
        // message.
        files::failNextStepForTesting(step, ENOSPC);
        const QString error = errorOf([&] { files::writeFileAtomically(target, "new", 0600); });
        // Passing 0 afterwards disarms the hook, so the injected failure cannot reach later tests.
        files::failNextStepForTesting(step, 0);
        QVERIFY2(error.startsWith(words), qPrintable(error));
        // A failure in flushing the folder names the folder; every other step names the target
        // file.
        QVERIFY2(error.contains(step == Step::FlushFolder ? dir.path() : target), qPrintable(error));
        QVERIFY2(error.endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
        // Only the folder flush fails after the rename, so only there does the target already hold
        // the new contents.
        QCOMPARE(contents(target), QByteArray(replaced ? "new" : "old"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Dorvane.reg")});
    }

    void abandonedWriterLeavesNothing()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.pdf"));
        {
            SafeFile file(target, 0600);
            // This writer is destroyed with neither finish() nor commit(); the next one finishes
            // but is never committed, and the empty folder shows both temporaries were removed and
            // no target was made.
            file.write("half");
        }
        {
            SafeFile file(target, 0600);
            file.write("all");
            file.finish();
        }
        QCOMPARE(entries(dir.path()), QStringList());
        // A missing parent folder makes the write report an error rather than succeed.
        QVERIFY(!errorOf([&] { files::writeFileAtomically(dir.filePath(QStringLiteral("none/x")), "x", 0600); })
                     .isEmpty());
    }

    // A link at the target is never followed: replacing writes a file in the link's place, refusing
    // refuses the link (dangling or not), and the file it points at is untouched either way.
    void symbolicLinkAtTheTarget_data()
    {
        QTest::addColumn<ExistingTarget>("existing");
        QTest::addColumn<bool>("dangling");
        QTest::newRow("replace") << ExistingTarget::Replace << false;
        QTest::newRow("replace dangling") << ExistingTarget::Replace << true;
        QTest::newRow("refuse") << ExistingTarget::Refuse << false;
        QTest::newRow("refuse dangling") << ExistingTarget::Refuse << true;
    }
    void symbolicLinkAtTheTarget()
    {
        QFETCH(ExistingTarget, existing);
        QFETCH(bool, dangling);
        QTemporaryDir dir;
        const QString pointed = dir.filePath(QStringLiteral("passwd"));
        if (!dangling)
            put(pointed, "secret");
        const QString target = dir.filePath(QStringLiteral("export.csv"));
        // Makes export.csv a symbolic link to passwd, which exists only in the cases that are not
        // dangling.
        QVERIFY(QFile::link(pointed, target));
        const QString error = errorOf([&] { files::writeFileAtomically(target, "new", 0600, existing); });
        if (existing == ExistingTarget::Replace) {
            QCOMPARE(error, QString());
            QVERIFY(!QFileInfo(target).isSymLink());
            QCOMPARE(contents(target), QByteArray("new"));
        } else {
            QVERIFY2(error.contains(QStringLiteral("exists and is never overwritten")), qPrintable(error));
            QVERIFY(QFileInfo(target).isSymLink());
        }
        QCOMPARE(QFileInfo::exists(pointed), !dangling);
        if (!dangling)
            QCOMPARE(contents(pointed), QByteArray("secret"));
        // One entry remains when the link was dangling (the new file or the kept link), two when
        // passwd also exists.
        QCOMPARE(entries(dir.path()).size(), dangling ? 1 : 2);
    }

    void refusingKeepsAnExistingFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("backup.tar"));
        files::writeFileAtomically(target, "first", 0600, ExistingTarget::Refuse);
        const QString error = errorOf([&] { files::writeFileAtomically(target, "second", 0600, ExistingTarget::Refuse); });
        // The whole message is fixed: the target's path followed by the reason for refusing.
        QCOMPARE(error, QStringLiteral("Cannot write %1: the file exists and is never overwritten").arg(target));
        QCOMPARE(contents(target), QByteArray("first"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("backup.tar")});
    }

    // finish() leaves a complete file under its temporary name; several such files switch later.
    void stagesAndSwitchesLater()
    {
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("osoby.dbf"));
        const QString memo = dir.filePath(QStringLiteral("osoby.dbt"));
        put(table, "old table");
        // The fourth argument gives the memo a chosen staging name; the table gets a generated
        // name of the writer's pattern.
        SafeFile newMemo(memo, 0600, ExistingTarget::Replace, QStringLiteral("osoby.dbt.restoring"));
        SafeFile newTable(table, 0640);
        newMemo.write("new memo");
        newTable.write("new table");
        newMemo.finish();
        newTable.finish();
        QCOMPARE(newMemo.temporaryPath(), dir.filePath(QStringLiteral("osoby.dbt.restoring")));
        QCOMPARE(contents(newTable.temporaryPath()), QByteArray("new table"));
        // finish() has already given the staged file its final mode, 0640, rather than the
        // owner-only mode used while writing.
        QCOMPARE(modeOf(newTable.temporaryPath()), 0640);
        QCOMPARE(contents(table), QByteArray("old table"));
        // Once finished, the file takes no further writes.
        QVERIFY(!errorOf([&] { newTable.write("more"); }).isEmpty());
        newMemo.commit();
        newTable.commit();
        QCOMPARE(contents(memo), QByteArray("new memo"));
        QCOMPARE(contents(table), QByteArray("new table"));
        QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("osoby.dbf"), QStringLiteral("osoby.dbt")}));

        // A staged name that is taken is an error, never an overwrite.
        const QString error = errorOf([&] { SafeFile again(memo, 0600, ExistingTarget::Replace, QStringLiteral("osoby.dbt")); });
        QVERIFY2(error.startsWith(QStringLiteral("Cannot create a temporary file beside")), qPrintable(error));
        QCOMPARE(contents(memo), QByteArray("new memo"));
    }

    // The next write in a folder removes temporary files of the writer's naming whose process is gone
    // and which are older than this process; nothing else.
    void staleTemporariesAreCleaned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("old");
        QTest::addColumn<bool>("removed");
        // A file carrying this process's own id but older than the process comes from an earlier
        // process that had the same id, while the parent process is still alive.
        const qint64 self = ::getpid();
        const qint64 parent = ::getppid();
        QTest::newRow("killed writer") << writerName(QStringLiteral("osoby.dbf"), GonePid) << true << true;
        QTest::newRow("earlier process with this id") << writerName(QStringLiteral("x.csv"), self) << true << true;
        QTest::newRow("live writer of another process") << writerName(QStringLiteral("x.csv"), parent) << true << false;
        QTest::newRow("newer than this process") << writerName(QStringLiteral("x.csv"), GonePid) << false << false;
        // Names outside the writer's pattern, such as a restore's staging name, letters containing
        // a dash, a name without the leading dot or one without a target name, are left in place
        // even when old and their process is gone.
        QTest::newRow("staged by a restore") << QStringLiteral("osoby.dbf.restoring") << true << false;
        QTest::newRow("not random letters") << writerName(QStringLiteral("x"), GonePid, QStringLiteral("ab-de9")) << true << false;
        QTest::newRow("no leading dot") << writerName(QStringLiteral("x"), GonePid).mid(1) << true << false;
        QTest::newRow("no name") << QStringLiteral(".dorvane-write-%1-aB3dE9").arg(GonePid) << true << false;
    }
    void staleTemporariesAreCleaned()
    {
        QFETCH(QString, name);
        QFETCH(bool, old);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        put(path, "left by a kill");
        if (old)
            makeOld(path);
        // Any atomic write into the folder triggers the cleanup, here of an unrelated file.
        files::writeFileAtomically(dir.filePath(QStringLiteral("Dorvane.reg")), "x", 0600);
        QCOMPARE(QFileInfo::exists(path), !removed);
    }

    void liveWriterInThisProcessIsLeftAlone()
    {
        QTemporaryDir dir;
        SafeFile first(dir.filePath(QStringLiteral("a")), 0600);
        first.write("a");
        first.finish();
        // The first writer's finished temporary carries this process's id and is newer than the
        // process, so the cleanup triggered by writing b keeps it and the later commit still
        // works.
        files::writeFileAtomically(dir.filePath(QStringLiteral("b")), "b", 0600);
        QVERIFY(QFileInfo::exists(first.temporaryPath()));
        first.commit();
        QCOMPARE(contents(dir.filePath(QStringLiteral("a"))), QByteArray("a"));
    }

    void longNamesStayWithinTheLimit()
    {
        QTemporaryDir dir;
        // Each U+017E takes two bytes in UTF-8, so the name is 120 × 2 + 4 = 244 bytes, and adding
        // the writer's prefix and suffix would exceed NAME_MAX unless the target part is
        // shortened.
        const QString name = QString(120, QChar(0x17E)) + QStringLiteral(".csv"); // 244 bytes of UTF-8
        const QString target = dir.filePath(name);
        SafeFile file(target, 0600);
        const QByteArray temporary = QFile::encodeName(QFileInfo(file.temporaryPath()).fileName());
        QVERIFY(temporary.size() <= NAME_MAX);
        QVERIFY(files::isWriterTemporaryName(temporary));
        // Decoding and re-encoding gives the same bytes only if the shortening did not split a
        // multi-byte character.
        QVERIFY(QString::fromUtf8(temporary).toUtf8() == temporary); // cut at a character's start
        file.commit();
        // The commit still produces the full long name as the target.
        QCOMPARE(entries(dir.path()), QStringList{name});
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "TestSafeFile.moc"
