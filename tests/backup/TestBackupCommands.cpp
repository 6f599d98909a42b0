// dorvane-tables backup and restore as a script or cron runs them: what they print, where, and
// their exit statuses.
#include "backup/BackupFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

// Result of one run of the tool; exitCode stays -1 when the run timed out or did not exit
// normally.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built dorvane-tables with the given arguments and waits up to 30 s. A timeout returns a
// default Run, with -1 and empty outputs. A crash exit also gives -1, so a test never mistakes it
// for a real exit status.
Run tables(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(DORVANE_BIN_DIR "/dorvane-tables"), arguments);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace

class TestBackupCommands : public QObject {
    Q_OBJECT
private slots:
    void backupPrintsOnlyTheArchive()
    {
        BackupFolder folder;
        // With no target named, the archive goes into the folder's backups subfolder.
        const Run run = tables({QStringLiteral("backup"), folder.dir().path()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QVERIFY(run.out.endsWith(QLatin1Char('\n')));
        const QString archivePath = run.out.trimmed();
        // The output must be exactly one line, the archive's path, so a script can use it as it
        // is.
        QVERIFY2(!run.out.trimmed().contains(QLatin1Char('\n')), qPrintable(run.out));
        QCOMPARE(QFileInfo(archivePath).absolutePath(),
                 QFileInfo(folder.path(QStringLiteral("backups"))).absoluteFilePath());
        // The archive holds one MANIFEST member plus one member for each program file.
        QCOMPARE(readArchive(archivePath).size(), 1 + folder.programFiles().size());

        const QString named = folder.path(QStringLiteral("named.tar"));
        const Run explicitName = tables({QStringLiteral("backup"), folder.dir().path(), named});
        QCOMPARE(explicitName.exitCode, 0);
        // A named target is printed back exactly as given, followed by a newline.
        QCOMPARE(explicitName.out, named + QLatin1Char('\n'));
    }

    void restorePutsTheTablesBack()
    {
        BackupFolder folder;
        const QMap<QString, QByteArray> before = folder.snapshot();
        const QString archivePath = folder.path(QStringLiteral("b.tar"));
        QCOMPARE(tables({QStringLiteral("backup"), folder.dir().path(), archivePath}).exitCode, 0);
        // Damages the users table so that the restore has something to put back.
        writeFileBytes(folder.users(), "ruined");

        const Run run = tables({QStringLiteral("restore"), archivePath, folder.dir().path()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QVERIFY2(run.out.contains(QStringLiteral("the tables before the restore are in ")),
                 qPrintable(run.out));
        QMap<QString, QByteArray> after = folder.snapshot();
        // b.tar was made after the snapshot, so it is removed from the comparison. The automatic
        // backup a restore takes lies in backups/, which snapshot() does not list.
        after.remove(QStringLiteral("b.tar"));
        QCOMPARE(after, before);
    }

    void failuresExitWithAMessage_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        // Refused operations exit with 1 and usage errors with 2; each row's text must appear on
        // standard error.
        QTest::newRow("backup of a missing folder") << "backup-missing" << 1 << "dorvane-tables: The folder ";
        QTest::newRow("backup over a file")
            << "backup-over" << 1 << "the file exists and is never overwritten";
        QTest::newRow("restore of a damaged archive") << "restore-damaged" << 1 << "is not a sound backup";
        QTest::newRow("restore while the tables are held")
            << "restore-held" << 1 << "is in use by the program";
        QTest::newRow("backup without a folder") << "backup-bare" << 2 << "usage: dorvane-tables";
        QTest::newRow("restore without a folder") << "restore-short" << 2 << "usage: dorvane-tables";
    }
    void failuresExitWithAMessage()
    {
        QFETCH(QString, command);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        BackupFolder folder;
        const QString dir = folder.dir().path();
        const QString archivePath = folder.path(QStringLiteral("b.tar"));
        // Every row starts from a good archive at b.tar, which is also the existing file that the
        // backup-over row tries to write over.
        QCOMPARE(tables({QStringLiteral("backup"), dir, archivePath}).exitCode, 0);
        // The table is opened only in the restore-held row, where the restore must find it in use.
        Table held(folder.users());
        QStringList arguments;
        if (command == QLatin1String("backup-missing"))
            arguments = {QStringLiteral("backup"), folder.path(QStringLiteral("absent"))};
        else if (command == QLatin1String("backup-over"))
            arguments = {QStringLiteral("backup"), dir, archivePath};
        else if (command == QLatin1String("restore-damaged")) {
            QByteArray bytes = fileBytes(archivePath);
            // Tar headers carry "ustar" at offset 257. Searching from byte 512 skips the first
            // header, the manifest's, so secondHeader is where the second member's header begins.
            // Adding 512 reaches that member's data, and the flip lands 10 bytes into it. The
            // member's size is unchanged, so only its content check can catch the damage.
            const qsizetype secondHeader = bytes.indexOf("ustar", 512) - 257;
            bytes[secondHeader + 512 + 10] ^= 0x04; // in the data of the archive's first table
            writeFileBytes(archivePath, bytes);
            arguments = {QStringLiteral("restore"), archivePath, dir};
        } else if (command == QLatin1String("restore-held")) {
            held.open();
            arguments = {QStringLiteral("restore"), archivePath, dir};
        } else if (command == QLatin1String("backup-bare"))
            arguments = {QStringLiteral("backup")};
        else
            arguments = {QStringLiteral("restore"), archivePath};
        // The expected state is taken after the row's setup, so a failed command must leave every
        // file, the damaged archive included, as it is.
        const QMap<QString, QByteArray> expected = folder.snapshot();

        const Run run = tables(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // A failure must print nothing on standard output, so a script never reads an error as an
        // archive path.
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        QCOMPARE(folder.snapshot(), expected);
    }
};

QTEST_GUILESS_MAIN(TestBackupCommands)
#include "TestBackupCommands.moc"
