#include "backup/ArchiveNames.h"
#include "backup/AutomaticBackup.h"
#include "backup/BackupFixture.h"
#include "backup/TableBackup.h"
#include "platform/archive/Manifest.h"
#include "platform/base/PlatformError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>


using archive::TarMember;

namespace {

QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const PlatformError &error) {
        return error.message();
    }
    return {};
}

QStringList backupsIn(const BackupFolder &folder)
{
    return QDir(folder.path(QStringLiteral("backups"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}


} // namespace

class TestTableBackup : public QObject {
    Q_OBJECT
private slots:
    void restoreGivesBackEveryFileByteForByte()
    {
        BackupFolder folder;
        const QMap<QString, QByteArray> before = folder.snapshot();

        Table held(folder.users()); // the program holds its tables while a backup is taken
        held.open();
        const backup::BackupResult written = backup::backupTables(folder.dir().path());
        held.close();
        QCOMPARE(QFileInfo(written.archivePath).absolutePath(),
                 QFileInfo(folder.path(QStringLiteral("backups"))).absoluteFilePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^dorvane-\\d{4}-\\d\\d-\\d\\d-\\d{4}(-\\d+)?\\.tar$"))
                     .match(QFileInfo(written.archivePath).fileName())
                     .hasMatch(),
                 qPrintable(written.archivePath));
        QCOMPARE(written.files, folder.tableFiles());
        QCOMPARE(written.files.size(), 8); // three tables and KARTY.DBF, each with its memo file
        QCOMPARE(backup::verifyArchive(written.archivePath), written.files);
        QCOMPARE(QFileInfo(written.archivePath).permissions() & 0x0077, QFileDevice::Permissions());

        // Everything changes: a table rewritten, one removed, the file that is no table edited.
        {
            Table users(folder.users());
            users.open();
            addUser(users, {3, QStringLiteral("Nowak"), {}, {}, 0, QStringLiteral("new memo")});
        }
        QVERIFY(QFile::remove(folder.path(QStringLiteral("KARTY.DBF"))));
        writeFileBytes(folder.path(QStringLiteral("notes.txt")), "edited");
        const QByteArray changedUsers = fileBytes(folder.users());

        const backup::RestoreResult restored =
            backup::restoreTables(written.archivePath, folder.dir().path());
        QCOMPARE(restored.files, written.files);
        QMap<QString, QByteArray> expected = before;
        expected[QStringLiteral("notes.txt")] = "edited"; // only tables and memo files are restored
        QCOMPARE(folder.snapshot(), expected);

        // The tables as they were before the restore went into an automatic backup first.
        QVERIFY(
            QFileInfo(restored.automaticBackupPath).fileName().startsWith(QStringLiteral("auto-dorvane-")));
        const QList<TarMember> automatic = readArchive(restored.automaticBackupPath);
        const auto users = std::find_if(automatic.begin(), automatic.end(), [](const TarMember &m) {
            return m.name == QStringLiteral("osoby.dbf");
        });
        QVERIFY(users != automatic.end());
        QCOMPARE(users->data, changedUsers);
        QCOMPARE(backupsIn(folder).size(), 2);
    }

    void anArchiveIsNeverOverwritten()
    {
        BackupFolder folder;
        const QString taken = folder.path(QStringLiteral("mine.tar"));
        writeFileBytes(taken, "keep me");
        const QString message = messageOf([&] { backup::backupTables(folder.dir().path(), taken); });
        QCOMPARE(message,
                 QStringLiteral("Cannot write %1: the file exists and is never overwritten").arg(taken));
        QCOMPARE(fileBytes(taken), QByteArray("keep me"));
        QCOMPARE(QDir(folder.dir().path())
                     .entryList({QStringLiteral("mine.tar*")}, QDir::Files | QDir::Hidden)
                     .size(),
                 1);

        // A folder as the target takes the dated name in it; a taken name gets the next suffix.
        QVERIFY(QDir(folder.dir().path()).mkdir(QStringLiteral("out")));
        const QString out = folder.path(QStringLiteral("out"));
        const QString first = backup::backupTables(folder.dir().path(), out).archivePath;
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(out).absoluteFilePath());
        writeFileBytes(out + QStringLiteral("/dorvane-2030-01-02-0304.tar"), "x");
        writeFileBytes(out + QStringLiteral("/dorvane-2030-01-02-0304-2.tar"), "x");
        QCOMPARE(backup::unusedPath(out, QStringLiteral("dorvane-2030-01-02-0304.tar")),
                 QDir(out).filePath(QStringLiteral("dorvane-2030-01-02-0304-3.tar")));
    }

    void damagedOrForeignArchiveChangesNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("flipped byte in a file")
            << "flip"
            << "osoby.dbt does not match its SHA-256 in the MANIFEST (damaged)";
        QTest::newRow("file missing") << "missing"
                                      << "grupa.dbf, listed in its MANIFEST, is missing";
        QTest::newRow("foreign file") << "foreign"
                                      << "it holds notes.txt, which its MANIFEST does not list";
        QTest::newRow("cut short") << "truncate"
                                   << "(cut short)";
        QTest::newRow("not a tar at all")
            << "text"
            << "is not a readable tar archive: its first block is not a tar header";
        QTest::newRow("tar without manifest") << "no manifest"
                                              << "it has no MANIFEST as its first member";
        QTest::newRow("path outside the folder")
            << "escape"
            << "it holds ../osoby.dbf, which is not a table or memo file";
        QTest::newRow("file that is no table") << "script"
                                               << "it holds run.sh, which is not a table or memo file";
    }
    void damagedOrForeignArchiveChangesNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        BackupFolder folder;
        const QString archivePath = backup::backupTables(folder.dir().path()).archivePath;
        QList<TarMember> members = readArchive(archivePath);
        const QList<TarMember> files = members.mid(1);
        const auto named = [&](const QString &name) {
            return std::find_if(members.begin(), members.end(),
                                [&](const TarMember &m) { return m.name == name; });
        };
        if (damage == QLatin1String("flip"))
            named(QStringLiteral("osoby.dbt"))->data[600] ^= 0x01;
        else if (damage == QLatin1String("missing"))
            members.erase(named(QStringLiteral("grupa.dbf")));
        else if (damage == QLatin1String("foreign"))
            members.append({QStringLiteral("notes.txt"), "x", 0644, 0});
        else if (damage == QLatin1String("no manifest"))
            members.removeFirst();
        else if (damage == QLatin1String("escape") || damage == QLatin1String("script")) {
            QList<TarMember> renamed = files;
            renamed[0].name =
                damage == QLatin1String("escape") ? QStringLiteral("../osoby.dbf") : QStringLiteral("run.sh");
            members = QList<TarMember>{archive::manifestFor(renamed)} + renamed;
        }
        QByteArray bytes = archive::writeTar(members);
        if (damage == QLatin1String("truncate"))
            bytes.truncate(bytes.size() / 3);
        else if (damage == QLatin1String("text"))
            bytes = QByteArray("osoby.dbf,grupa.dbf\n").repeated(100);
        const QString damaged = folder.path(QStringLiteral("damaged.tar"));
        writeFileBytes(damaged, bytes);
        const QMap<QString, QByteArray> before = folder.snapshot();

        const QString message = messageOf([&] { backup::restoreTables(damaged, folder.dir().path()); });
        QVERIFY2(message.startsWith(damaged + QStringLiteral(" is not a")), qPrintable(message));
        QVERIFY2(message.contains(expected), qPrintable(message));
        QCOMPARE(messageOf([&] { backup::verifyArchive(damaged); }), message);
        QCOMPARE(folder.snapshot(), before);
        QCOMPARE(backupsIn(folder),
                 QStringList{QFileInfo(archivePath).fileName()}); // no automatic backup either
    }

    void restoreIsRefusedWhileTheProgramHoldsTheTables()
    {
        BackupFolder folder;
        const QString archivePath = backup::backupTables(folder.dir().path()).archivePath;
        Table groups(folder.groups());
        groups.open();
        const QMap<QString, QByteArray> before = folder.snapshot();
        QCOMPARE(messageOf([&] { backup::restoreTables(archivePath, folder.dir().path()); }),
                 QStringLiteral("%1 is in use by the program: close the program before restoring its tables")
                     .arg(folder.groups()));
        QCOMPARE(folder.snapshot(), before);
        groups.close();
        QCOMPARE(backup::restoreTables(archivePath, folder.dir().path()).files.size(), 8);
    }

    void aFullDiskLeavesNoArchive()
    {
        BackupFolder folder;
        const QString target = folder.path(QStringLiteral("full.tar"));
        QString message;
        {
            FileSizeLimit limit(4096);
            message = messageOf([&] { backup::backupTables(folder.dir().path(), target); });
        }
        QCOMPARE(message, QStringLiteral("Cannot write %1: File too large").arg(target));
        QCOMPARE(
            QDir(folder.dir().path()).entryList({QStringLiteral("*full.tar*")}, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // The archives and their folder hold personal data: the owner's only, whatever the umask.
    void backupsFolderAndArchiveAreTheOwnersOnly()
    {
        BackupFolder folder;
        const mode_t previous = ::umask(0);
        const QString archive = backup::takeAutomaticBackup(folder.dir().path());
        ::umask(previous);
        QCOMPARE(QFile::permissions(folder.path(QStringLiteral("backups"))) & 0x0777, QFile::Permissions(0x0700));
        QCOMPARE(QFile::permissions(archive) & 0x0777, QFile::Permissions(0x0600));
    }

    void automaticBackupsKeepTheLastTen()
    {
        BackupFolder folder;
        const QString manual = backup::backupTables(folder.dir().path()).archivePath;
        QDir(folder.path(QStringLiteral("backups"))).mkpath(QStringLiteral("."));
        writeFileBytes(folder.path(QStringLiteral("backups/auto-dorvane-2001-01-01-0000.tar")), "oldest");
        QStringList taken;
        for (int i = 0; i < 12; ++i)
            taken.append(QFileInfo(backup::takeAutomaticBackup(folder.dir().path())).fileName());
        QStringList expected = taken.mid(2);
        expected.append(QFileInfo(manual).fileName());
        expected.sort();
        QCOMPARE(backupsIn(folder), expected);
    }

    void automaticArchivesInTheOrderTaken_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("oldestFirst");
        QTest::newRow("suffix after the plain name")
            << QStringList{QStringLiteral("auto-dorvane-2026-12-12-1530-2.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-1530-10.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-1530.tar"),
                           QStringLiteral("auto-dorvane-2026-12-11-2359-3.tar")}
            << QStringList{QStringLiteral("auto-dorvane-2026-12-11-2359-3.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-1530.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-1530-2.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-1530-10.tar")};
        QTest::newRow("others are never automatic")
            << QStringList{QStringLiteral("dorvane-2026-12-12-1530.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-1530.tar.Ab12Cd"),
                           QStringLiteral("auto-dorvane-latest.tar"),
                           QStringLiteral("my-auto-dorvane-2026-12-12-1530.tar")}
            << QStringList{};
    }
    void automaticArchivesInTheOrderTaken()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, oldestFirst);
        QCOMPARE(backup::automaticArchivesOldestFirst(names), oldestFirst);
    }

    void aFolderWithoutTablesIsNotBackedUp()
    {
        QTemporaryDir empty;
        QCOMPARE(
            messageOf([&] { backup::backupTables(empty.path()); }),
            QStringLiteral("The folder %1 holds no table files (*.dbf, *.dbt) to back up").arg(empty.path()));
    }
};

QTEST_GUILESS_MAIN(TestTableBackup)
#include "TestTableBackup.moc"
