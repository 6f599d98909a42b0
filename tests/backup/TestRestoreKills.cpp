// A restore killed (SIGKILL) at each of its steps, and at random moments with every step slowed,
// leaves after the next start of the tool either the tables as they were or the archive's, never a
// mix, and the tool says which.
#include "backup/BackupFixture.h"
#include "backup/TableBackup.h"
#include "backup/TableRestore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

namespace {

using Files = QMap<QString, QByteArray>;

// The program's files of a folder with their bytes, and any file a restore leaves behind.
Files programSet(const QString &folder)
{
    Files files;
    const QDir dir(folder);
    // Hidden files are included, so any file a restore leaves behind shows up as a difference from
    // both the old and the new set.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name != QLatin1String("notes.txt") && name != QLatin1String("KARTY.DBF"))
            files.insert(name, fileBytes(dir.filePath(name)));
    return files;
}

void copyFolder(const QString &from, const QString &to)
{
    // Copies only the plain files directly in from; QFile::copy does not overwrite, so the target
    // is expected to lack them.
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QVERIFY(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)));
}

// killed is true for a crash exit, which is how a process ended by SIGKILL is reported; exitCode
// means something only when killed is false.
struct Run {
    bool killed = false;
    int exitCode = -1;
    QString err;
};

// The extra variables are added on top of the system environment. Waiting for the start means a
// kill sent afterwards reaches a running process.
QProcess *startTool(QProcess &process, const QStringList &arguments, const QMap<QString, QString> &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(DORVANE_BIN_DIR "/dorvane-tables"), arguments);
    process.waitForStarted();
    return &process;
}

Run finish(QProcess &process)
{
    // Waits up to 30 s; the error output is read only after the process has ended, so all of it is
    // there.
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::CrashExit, process.exitCode(),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace

class TestRestoreKills : public QObject {
    Q_OBJECT

    QTemporaryDir m_archives;
    // The archive of the folder as it was at the start.
    QString m_archive;
    // The program's files after the folder moved on: what a rolled-back restore must leave.
    Files m_old;
    // The program's files after a completed restore: what a finished restore must leave.
    Files m_new;
    std::unique_ptr<BackupFolder> m_folder;

    // After a kill, the next start of the tool settles the folder: old set or new, and said so.
    void checkSettled(const QString &folder, const QString &context, int &finished, int &rolledBack)
    {
        // Checked before the tool starts again, since that start is what settles the folder. A set
        // that is neither old nor new shows a restore was cut off midway and must be reported.
        const bool leftovers = programSet(folder) != m_old && programSet(folder) != m_new;
        QProcess check;
        // Any command that opens the folder's tables serves as the tool's next start.
        startTool(check, {QStringLiteral("check"), QDir(folder).filePath(QStringLiteral("osoby.dbf"))}, {});
        const Run run = finish(check);
        QVERIFY2(run.exitCode == 0, qPrintable(context + run.err));
        const Files after = programSet(folder);
        QVERIFY2(after == m_old || after == m_new, qPrintable(context + QStringLiteral(": a mixed set")));
        if (leftovers) {
            QVERIFY2(run.err.startsWith(QStringLiteral("dorvane-tables: A restore of the tables ")),
                     qPrintable(context + run.err));
            (after == m_new ? finished : rolledBack) += 1;
            QVERIFY(run.err.contains(after == m_new ? QStringLiteral("finished") : QStringLiteral("rolled back")));
        }
    }

private slots:
    void initTestCase()
    {
        // The archive: the folder as it was; then the folder moves on (a user and a card more).
        m_folder = std::make_unique<BackupFolder>();
        // The archive is written outside the folder, into a temporary folder of its own, so it
        // survives the changes that follow.
        m_archive = backup::backupTables(m_folder->dir().path(), m_archives.path()).archivePath;
        {
            Table users(m_folder->users());
            users.open();
            addUser(users, {3, QStringLiteral("Nowak"), {}, {}, 0, QStringLiteral("added later")});
        }
        writeRegister(m_folder->cardRegister(), {QStringLiteral("08:00:00/1"), QStringLiteral("08:01:00/2"),
                                                 QStringLiteral("08:02:00/3"), QStringLiteral("10:00:00/3")});
        QDir(m_folder->path(QStringLiteral("backups"))).removeRecursively();
        m_old = programSet(m_folder->dir().path());
        QTemporaryDir restored;
        copyFolder(m_folder->dir().path(), restored.path());
        // The expected new set comes from an in-process restore on a copy, with an automatic
        // backup first, as the tool does when it restores.
        backup::restoreTables(m_archive, restored.path(), backup::BackupFirst::Yes);
        m_new = programSet(restored.path());
        QVERIFY(m_new != m_old);
        // The users table must differ between the sets, so a restore that is left half done shows
        // up as a mix.
        QVERIFY(m_new.value(QStringLiteral("osoby.dbf")) != m_old.value(QStringLiteral("osoby.dbf")));
    }

    void killAtEveryStep()
    {
        int finished = 0;
        int rolledBack = 0;
        int step = 1;
        // The kill step rises by one each round until a run is no longer killed. That means the
        // restore has fewer steps than the current number; each killed copy is checked after the
        // tool starts again.
        for (;; ++step) {
            QTemporaryDir folder;
            copyFolder(m_folder->dir().path(), folder.path());
            QProcess restore;
            startTool(restore, {QStringLiteral("restore"), m_archive, folder.path()},
                      {{QStringLiteral("DORVANE_RESTORE_KILL_AT_STEP"), QString::number(step)}});
            const Run run = finish(restore);
            if (!run.killed) {
                QCOMPARE(run.exitCode, 0);
                QCOMPARE(programSet(folder.path()), m_new);
                break;
            }
            checkSettled(folder.path(), QStringLiteral("killed at step %1").arg(step), finished, rolledBack);
        }
        // A restore of N steps is killed at steps 1 to N and first finishes at N + 1, so step > 15
        // requires at least 15 kill points.
        QVERIFY2(step > 15, qPrintable(QString::number(step))); // staging, checks, backup, each rename
        // Both outcomes must occur: some kills are rolled back, and kills late in the restore are
        // finished.
        QVERIFY(finished > 0);
        QVERIFY(rolledBack > 0);
    }

    void killAtRandomWithSlowSteps()
    {
        int finished = 0;
        int rolledBack = 0;
        for (int run = 0; run < 10; ++run) {
            QTemporaryDir folder;
            copyFolder(m_folder->dir().path(), folder.path());
            QProcess restore;
            startTool(restore, {QStringLiteral("restore"), m_archive, folder.path()},
                      {{QStringLiteral("DORVANE_RESTORE_STEP_MS"), QStringLiteral("25")}});
            // A wait of 50 to 599 ms, with every step slowed by 25 ms, kills the restore at a
            // different point each run. A kill after the restore has ended still passes, since the
            // folder then holds the new set with no leftovers.
            QTest::qWait(int(QRandomGenerator::global()->bounded(50, 600)));
            restore.kill();
            // The run's result is not needed; only the folder's state after the next start is
            // checked.
            finish(restore);
            checkSettled(folder.path(), QStringLiteral("killed in run %1").arg(run), finished, rolledBack);
        }
    }
};

QTEST_GUILESS_MAIN(TestRestoreKills)
#include "TestRestoreKills.moc"
