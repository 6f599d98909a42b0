/*
 * Tests backing up and restoring in the same process: archive contents and names, file modes,
 * refusals of damaged or crafted archives, locks, merging of the card register, a full disk,
 * pruning of automatic backups, and memory use on a huge archive. Each test builds a BackupFolder,
 * acts on it through the backup functions, and compares snapshots, archive members, modes or error
 * messages. messageOf turns a thrown PlatformError into its message, so an expected refusal can be
 * compared as text. named and writeSoundArchive let a test edit single members and still have a
 * manifest that matches.
 */
#include "backup/ArchiveNames.h"
#include "backup/AutomaticBackup.h"
#include "backup/BackupFixture.h"
#include "backup/TableBackup.h"
#include "backup/TableRestore.h"
#include "platform/archive/Manifest.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/FileLock.h"
#include "platform/files/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

using archive::TarMember;

namespace {

// Returns the message of a PlatformError that the action throws, or an empty string when it throws
// nothing; any other exception goes on up to the test.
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
    // Sorted by name, so the result can be compared with a sorted list of expected archive names.
    return QDir(folder.path(QStringLiteral("backups"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

int modeOf(const QString &path)
{
    struct stat facts {};
    ::stat(QFile::encodeName(path).constData(), &facts);
    // The mask keeps the set-user-ID, set-group-ID and sticky bits along with the permission bits,
    // so a stray 06000 would be seen.
    return int(facts.st_mode & 07777);
}

TarMember *named(QList<TarMember> &members, const QString &name)
{
    // Returns the first member with that name, or nullptr. The pointer is into the list, so edits
    // through it change the list's member.
    for (TarMember &member : members)
        if (member.name == name)
            return &member;
    return nullptr;
}

// An archive of these files with a manifest that matches them.
void writeSoundArchive(const QString &path, const QList<TarMember> &files)
{
    // The manifest is the first member and is computed from the very files that follow, so only a
    // deliberate flaw in those files can fail the checks.
    writeArchive(path, QList<TarMember>{archive::manifestFor(files)} + files);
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
        // The backup must succeed while a table is held open.
        const backup::BackupResult written = backup::backupTables(folder.dir().path());
        held.close();
        QCOMPARE(QFileInfo(written.archivePath).absolutePath(),
                 QFileInfo(folder.path(QStringLiteral("backups"))).absoluteFilePath());
        // For example "dorvane-2026-12-12-153000-1.tar": the date, a six-digit time, and 1 as the
        // first number in an empty backups folder.
        QVERIFY2(QRegularExpression(QStringLiteral("^dorvane-\\d{4}-\\d\\d-\\d\\d-\\d{6}-1\\.tar$"))
                     .match(QFileInfo(written.archivePath).fileName())
                     .hasMatch(),
                 qPrintable(written.archivePath));
        // The program's files only: KARTY.DBF and notes.txt are not its own.
        QCOMPARE(written.files, folder.programFiles());
        // Seven program files: the tables and memo files matched by the four patterns.
        QCOMPARE(written.files.size(), 7);
        // verifyArchive returns the names of the files it checked, which must be exactly those
        // written.
        QCOMPARE(backup::verifyArchive(written.archivePath), written.files);
        QCOMPARE(modeOf(written.archivePath), 0600);
        QCOMPARE(modeOf(folder.path(QStringLiteral("backups"))), 0700);

        // Everything changes: a table rewritten, one removed, the files that are not the program's edited.
        {
            Table users(folder.users());
            users.open();
            addUser(users, {3, QStringLiteral("Nowak"), {}, {}, 0, QStringLiteral("new memo")});
        }
        QVERIFY(QFile::remove(folder.readers()));
        writeFileBytes(folder.path(QStringLiteral("notes.txt")), "edited");
        writeFileBytes(folder.path(QStringLiteral("KARTY.DBF")), "not ours");
        const QByteArray changedUsers = fileBytes(folder.users());

        // The archive is restored into a folder where one table was rewritten, one was removed and
        // the other files were edited.
        const backup::RestoreResult restored =
            backup::restoreTables(written.archivePath, folder.dir().path());
        QCOMPARE(restored.files, written.files);
        // The register is the same in the archive and in the folder, so there are no cards to
        // keep.
        QCOMPARE(restored.registerCardsKept, 0);
        QMap<QString, QByteArray> expected = before;
        expected[QStringLiteral("notes.txt")] = "edited";
        expected[QStringLiteral("KARTY.DBF")] = "not ours";
        // The program's files come back byte for byte, while the two files that are not the
        // program's keep their edits.
        QCOMPARE(folder.snapshot(), expected);

        // The files it replaced went into an automatic backup first; the one it added did not exist.
        QVERIFY(
            QFileInfo(restored.automaticBackupPath).fileName().startsWith(QStringLiteral("auto-dorvane-")));
        QList<TarMember> automatic = readArchive(restored.automaticBackupPath);
        QVERIFY(named(automatic, QStringLiteral("osoby.dbf")));
        QCOMPARE(named(automatic, QStringLiteral("osoby.dbf"))->data, changedUsers);
        // The readers' table had been removed before the restore, so the automatic backup has no
        // copy of it.
        QVERIFY(!named(automatic, QStringLiteral("sprzet.dbf")));
        // The backups folder holds the archive taken by hand and the automatic one.
        QCOMPARE(backupsIn(folder).size(), 2);
    }

    // Under umask 022 an archive's member modes (even set-user-ID ones) never reach the tables: a
    // replaced file keeps its mode, a new one is made 0600.
    void restoreKeepsTheModesOfTheFilesItReplaces()
    {
        BackupFolder folder;
        // The umask is set to 022 for the restore and reset afterwards, so each file's mode comes
        // only from the restore's own rules.
        const mode_t umaskBefore = ::umask(022);
        QFile::setPermissions(folder.users(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::setPermissions(folder.groups(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        QList<TarMember> files;
        for (const QString &name : folder.programFiles())
            files.append({name, fileBytes(folder.path(name)), 06777, 0});
        const QString archivePath = folder.path(QStringLiteral("modes.tar"));
        writeSoundArchive(archivePath, files);
        QVERIFY(QFile::remove(folder.readers()));

        backup::restoreTables(archivePath, folder.dir().path());
        ::umask(umaskBefore);
        // The users table keeps its earlier 0600, and the groups table its 0640. The readers'
        // table was created anew and gets 0600, not 06777 narrowed by the umask to 06755.
        QCOMPARE(modeOf(folder.users()), 0600);
        QCOMPARE(modeOf(folder.groups()), 0640);
        QCOMPARE(modeOf(folder.readers()), 0600);
        // Neither memo file had its mode changed before the restore, so each keeps the same mode
        // it was made with.
        QCOMPARE(modeOf(folder.path(QStringLiteral("osoby.dbt"))),
                 modeOf(folder.path(QStringLiteral("grupa.dbt"))));
    }

    void anArchiveIsNeverOverwritten()
    {
        BackupFolder folder;
        const QString taken = folder.path(QStringLiteral("mine.tar"));
        writeFileBytes(taken, "keep me");
        // The target exists, so the backup is refused with a message naming it, and the file keeps
        // its bytes.
        const QString message = messageOf([&] { backup::backupTables(folder.dir().path(), taken); });
        QVERIFY2(message.contains(taken), qPrintable(message));
        QCOMPARE(fileBytes(taken), QByteArray("keep me"));
        // The filter matches any name containing "mine.tar", so a temporary file left next to it
        // would show up here.
        QCOMPARE(QDir(folder.dir().path())
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(QStringLiteral("mine.tar")),
                 QStringList{QStringLiteral("mine.tar")});

        // A folder as the target takes the next name in it.
        QVERIFY(QDir(folder.dir().path()).mkdir(QStringLiteral("out")));
        const QString out = folder.path(QStringLiteral("out"));
        // With a folder as the target, archives get numbered names in it: -1 first, then -2.
        const QString first = backup::backupTables(folder.dir().path(), out).archivePath;
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(out).absoluteFilePath());
        QVERIFY(first.endsWith(QStringLiteral("-1.tar")));
        QVERIFY(
            backup::backupTables(folder.dir().path(), out).archivePath.endsWith(QStringLiteral("-2.tar")));
    }

    // Each archive: refused with what is wrong, before anything in the folder changes (no table, no
    // journal, no staged file, no automatic backup).
    void hostileArchiveChangesNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("flipped byte in a file")
            << "flip"
            << "osoby.dbt does not match its SHA-256 in the MANIFEST (damaged)";
        QTest::newRow("file missing") << "missing"
                                      << "grupa.dbf, listed in its MANIFEST, is missing";
        QTest::newRow("file the manifest does not list")
            << "unlisted"
            << "it holds notes.txt, which its MANIFEST does not list";
        QTest::newRow("cut short") << "truncate"
                                   << "(cut short)";
        QTest::newRow("not a tar at all")
            << "text"
            << "is not a readable tar archive: its first block is not a tar header";
        QTest::newRow("tar without manifest") << "no manifest"
                                              << "it has no MANIFEST as its first member";
        QTest::newRow("empty archive") << "empty"
                                       << "it holds no tables";
        QTest::newRow("path outside the folder")
            << "name:../osoby.dbf"
            << "it holds ../osoby.dbf, which is not one of the program's";
        QTest::newRow("path into a folder") << "name:sub/osoby.dbf"
                                            << "it holds sub/osoby.dbf, which is not";
        QTest::newRow("table of another name") << "name:evil.dbf"
                                               << "it holds evil.dbf, which is not";
        QTest::newRow("table name in upper case") << "name:OSOBY.DBF"
                                                  << "it holds OSOBY.DBF, which is not";
        QTest::newRow("file that is no table") << "name:run.sh"
                                               << "it holds run.sh, which is not";
        QTest::newRow("memo file without its table") << "memo only"
                                                     << "it holds osoby.dbt without its table osoby.dbf";
        QTest::newRow("table without its memo file") << "table only"
                                                     << "osoby.dbf fails the table check:";
        QTest::newRow("garbage table with a matching manifest") << "garbage"
                                                                << "osoby.dbf fails the table check:";
        QTest::newRow("table cut short with a matching manifest") << "short table"
                                                                  << "grupa.dbf fails the table check:";
        QTest::newRow("a file twice") << "twice"
                                      << "it holds osoby.dbf twice";
    }
    void hostileArchiveChangesNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        BackupFolder folder;
        // Each row starts from a real archive; files is its members without the MANIFEST, which
        // comes first.
        const QString archivePath = backup::backupTables(folder.dir().path()).archivePath;
        QList<TarMember> members = readArchive(archivePath);
        QList<TarMember> files = members.mid(1);
        // Rebuilds the archive with a manifest that matches the edited files, so only the row's
        // one flaw remains.
        const auto sound = [&] { members = QList<TarMember>{archive::manifestFor(files)} + files; };
        if (damage == QLatin1String("flip"))
            named(members, QStringLiteral("osoby.dbt"))->data[600] ^= 0x01;
        else if (damage == QLatin1String("missing"))
            members.removeIf([](const TarMember &m) { return m.name == QStringLiteral("grupa.dbf"); });
        else if (damage == QLatin1String("unlisted"))
            members.append({QStringLiteral("notes.txt"), "x", 0644, 0});
        else if (damage == QLatin1String("no manifest"))
            members.removeFirst();
        else if (damage == QLatin1String("empty")) {
            files.clear();
            sound();
        } else if (damage.startsWith(QLatin1String("name:"))) {
            // The rename goes into the manifest too, so only the check of the name can refuse it.
            named(files, QStringLiteral("osoby.dbf"))->name = damage.mid(5);
            sound();
        } else if (damage == QLatin1String("memo only") || damage == QLatin1String("table only")) {
            const QString kept = damage == QLatin1String("memo only") ? QStringLiteral("osoby.dbt")
                                                                      : QStringLiteral("osoby.dbf");
            // The archive keeps only one of the pair, with a manifest that matches it.
            files = {*named(files, kept)};
            sound();
        } else if (damage == QLatin1String("garbage")) {
            // 350 bytes of text in place of the table, with a matching hash, so only the table
            // check can refuse it.
            named(files, QStringLiteral("osoby.dbf"))->data = QByteArray("garbage").repeated(50);
            sound();
        } else if (damage == QLatin1String("short table")) {
            // The groups table loses its last 100 bytes, with a matching hash, so only the table
            // check can catch it.
            named(files, QStringLiteral("grupa.dbf"))->data.chop(100);
            sound();
        } else if (damage == QLatin1String("twice")) {
            files.append(*named(files, QStringLiteral("osoby.dbf")));
            // The manifest is made without the duplicate, so the hashes still match and only the
            // repeated name is wrong.
            members = QList<TarMember>{archive::manifestFor(files.mid(0, files.size() - 1))} + files;
        }
        QByteArray bytes = archive::writeTar(members);
        if (damage == QLatin1String("truncate"))
            bytes.truncate(bytes.size() / 3);
        else if (damage == QLatin1String("text"))
            bytes = QByteArray("osoby.dbf,grupa.dbf\n").repeated(100);
        const QString damaged = folder.path(QStringLiteral("damaged.tar"));
        writeFileBytes(damaged, bytes);
        // The snapshot includes damaged.tar itself, so the refused restore must not touch even the
        // archive.
        const QMap<QString, QByteArray> before = folder.snapshot();

        const QString message = messageOf([&] { backup::restoreTables(damaged, folder.dir().path()); });
        // Every refusal begins with the archive's path followed by " is not a".
        QVERIFY2(message.startsWith(damaged + QStringLiteral(" is not a")), qPrintable(message));
        QVERIFY2(message.contains(expected), qPrintable(message));
        QCOMPARE(folder.snapshot(), before);
        // Only the archive made at the start is there: no automatic backup was taken before the
        // refusal.
        QCOMPARE(backupsIn(folder), QStringList{QFileInfo(archivePath).fileName()});
    }

    // The lock covers every table of the folder, the register and tables of other names included,
    // whatever the archive holds.
    void restoreIsRefusedWhileAnyTableIsHeld_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("groups") << "grupa.dbf";
        QTest::newRow("card register") << "karty.dbf";
        QTest::newRow("another table") << "KARTY.DBF";
    }
    void restoreIsRefusedWhileAnyTableIsHeld()
    {
        QFETCH(QString, held);
        BackupFolder folder;
        // An archive of the users' memo file and table only.
        const QString archivePath =
            backup::backupTables(folder.dir().path(), {},
                                 {QStringLiteral("osoby.dbf"), QStringLiteral("osoby.dbt")})
                .archivePath;
        QFile table(folder.path(held));
        QVERIFY(table.open(QIODevice::ReadOnly));
        // The exclusive lock stands in for the program holding this one table; the restore must be
        // refused even though the archive does not hold it.
        QVERIFY(dbf::tryLockExclusive(table));
        const QMap<QString, QByteArray> before = folder.snapshot();
        QCOMPARE(messageOf([&] { backup::restoreTables(archivePath, folder.dir().path()); }),
                 QStringLiteral("%1 is in use by the program: close the program before restoring its tables")
                     .arg(folder.path(held)));
        QCOMPARE(folder.snapshot(), before);
        table.close();
        // Once the lock is gone, the same restore succeeds with the archive's two files.
        QCOMPARE(backup::restoreTables(archivePath, folder.dir().path()).files.size(), 2);
    }

    // The current register's records and the archive's cards it lacks, in the order of their time
    // (an older card of the archive never ends up after a newer one); the newer layout kept.
    void restoreKeepsTheCardsTheArchiveLacks_data()
    {
        QTest::addColumn<bool>("currentHasOutcome");
        QTest::addColumn<bool>("archiveHasOutcome");
        QTest::newRow("same layout") << false << false;
        QTest::newRow("current layout newer") << true << false;
        QTest::newRow("archive layout newer") << false << true;
        QTest::newRow("both with outcomes: the current's word on a card wins") << true << true;
    }
    void restoreKeepsTheCardsTheArchiveLacks()
    {
        QFETCH(bool, currentHasOutcome);
        QFETCH(bool, archiveHasOutcome);
        BackupFolder folder;
        // The archive's register holds a card, 07:00:00/9, that the current register lacks.
        const QStringList archived = {QStringLiteral("08:00:00/1"), QStringLiteral("08:01:00/2"),
                                      QStringLiteral("07:00:00/9")};
        // An archive taken while a card was being written; the current register knows how it ended.
        writeRegister(folder.cardRegister(), archived, archiveHasOutcome, QStringLiteral("being written"));
        const QString archivePath = backup::backupTables(folder.dir().path()).archivePath;
        const QStringList current = {QStringLiteral("08:00:00/1"), QStringLiteral("08:01:00/2"),
                                     QStringLiteral("09:00:00/4"), QStringLiteral("09:30:00/5")};
        writeRegister(folder.cardRegister(), current, currentHasOutcome);

        const backup::RestoreResult result = backup::restoreTables(archivePath, folder.dir().path());
        // The current register's cards that the archive lacks are counted as kept. Of its four
        // cards, the archive has 08:00:00/1 and 08:01:00/2, which leaves 09:00:00/4 and
        // 09:30:00/5, so the count is 2.
        QCOMPARE(result.registerCardsKept, 2);
        QStringList outcomes;
        // The archive's 07:00:00/9 is older than every current card, so it goes first and the
        // current cards follow in their order.
        const QStringList merged = QStringList{QStringLiteral("07:00:00/9")} + current;
        QCOMPARE(registerCards(folder.cardRegister(), &outcomes), merged);
        if (currentHasOutcome || archiveHasOutcome) {
            // Row 0 is the archive's card and rows 1 to 4 are the current ones. Each current card
            // carries "written" when the current register has the field. The archive's card
            // carries "being written" when the archive had it. On the two shared cards, the
            // current word wins over the archive's.
            QStringList expected(5, QString());
            for (int row = 1; row < 5; ++row)
                if (currentHasOutcome)
                    expected[row] = QStringLiteral("written");
            if (archiveHasOutcome)
                expected[0] = QStringLiteral("being written");
            QCOMPARE(outcomes, expected);
        }
        QCOMPARE(registerCards(folder.cardRegister()).size(), 5);
        // The restore leaves nothing under the name .dorvane-restore in the folder.
        QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral(".dorvane-restore"))));
    }

    void aFullDiskLeavesNoArchive()
    {
        BackupFolder folder;
        const QString target = folder.path(QStringLiteral("full.tar"));
        QString message;
        {
            // The limit holds only within this scope, so the checks that follow run without it.
            FileSizeLimit limit(4096);
            message = messageOf([&] { backup::backupTables(folder.dir().path(), target); });
        }
        QVERIFY2(message.contains(QStringLiteral("File too large")), qPrintable(message));
        // The failed backup must leave no full or partial file with that name in the folder.
        QCOMPARE(QDir(folder.dir().path())
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(QStringLiteral("full.tar")),
                 QStringList());
    }

    // The archives and their folder hold personal data: the owner's only, whatever the umask.
    void backupsFolderAndArchiveAreTheOwnersOnly()
    {
        BackupFolder folder;
        // With umask 0 nothing is taken away by the process, so the modes must come from the
        // backup code itself.
        const mode_t previous = ::umask(0);
        const QString archive = backup::takeAutomaticBackup(folder.dir().path());
        ::umask(previous);
        // Qt's permission flags in hex: 0x0777 masks the current user's, group's and others' bits.
        // 0x0700 is read, write and execute for the user only, and 0x0600 is read and write for
        // the user only.
        QCOMPARE(QFile::permissions(folder.path(QStringLiteral("backups"))) & 0x0777,
                 QFile::Permissions(0x0700));
        QCOMPARE(QFile::permissions(archive) & 0x0777, QFile::Permissions(0x0600));
    }

    // A burst of automatic backups within a second: every name new, the last ten by the order they
    // were made kept (an earlier release's name counts as older), the one taken by hand never pruned.
    void automaticBackupsKeepTheLastTenUnderABurst()
    {
        BackupFolder folder;
        // The archive taken by hand comes first and must survive every pruning.
        const QString manual = backup::backupTables(folder.dir().path()).archivePath;
        // A name in the earlier release's format, with a late date, which must still count as
        // older than every new name.
        writeFileBytes(folder.path(QStringLiteral("backups/auto-dorvane-2099-01-01-0000.tar")),
                       "earlier release");
        QStringList taken;
        // Thirteen new automatic backups plus the earlier-release one make 14, so four are pruned
        // to keep ten: the earlier-release one and the first three taken.
        for (int i = 0; i < 13; ++i)
            taken.append(QFileInfo(backup::takeAutomaticBackup(folder.dir().path())).fileName());
        const QSet<QString> distinct(taken.begin(), taken.end());
        QCOMPARE(distinct.size(), 13);
        QStringList expected = taken.mid(3);
        expected.append(QFileInfo(manual).fileName());
        expected.sort();
        QCOMPARE(backupsIn(folder), expected);
        // Ordering the remaining names gives the ten newest in the order they were taken, without
        // the manual archive.
        QCOMPARE(backup::automaticArchivesOldestFirst(backupsIn(folder)), taken.mid(3));
    }

    void automaticArchivesInTheOrderTaken_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("oldestFirst");
        // The last number decides, compared as a number: 9 comes before 10, and 11 comes last
        // despite its earlier date.
        QTest::newRow("numbers, not the clock nor the letters")
            << QStringList{QStringLiteral("auto-dorvane-2026-12-12-153000-10.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-153000-9.tar"),
                           QStringLiteral("auto-dorvane-2020-01-01-000000-11.tar")}
            << QStringList{QStringLiteral("auto-dorvane-2026-12-12-153000-9.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-153000-10.tar"),
                           QStringLiteral("auto-dorvane-2020-01-01-000000-11.tar")};
        // Names with a four-digit time, the earlier release's format, come before names with six
        // digits. Among them, time decides and then the suffix: the 11th at 2359 first, then 1530
        // before 1530-2.
        QTest::newRow("an earlier release's names first, by time and suffix")
            << QStringList{QStringLiteral("auto-dorvane-2026-12-12-153000-1.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-1530-2.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-1530.tar"),
                           QStringLiteral("auto-dorvane-2026-12-11-2359-3.tar")}
            << QStringList{QStringLiteral("auto-dorvane-2026-12-11-2359-3.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-1530.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-1530-2.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-153000-1.tar")};
        // A manual name, a temporary file suffix, a name without a time, and a prefix before
        // "auto-" are all left out.
        QTest::newRow("others are never automatic")
            << QStringList{QStringLiteral("dorvane-2026-12-12-153000-1.tar"),
                           QStringLiteral("auto-dorvane-2026-12-12-153000-1.tar.Ab12Cd"),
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

    // A 1 GB archive (sparse on the disk) is read in pieces: refused for what is wrong with it, with
    // the process's peak memory grown by far less than the archive.
    void aHugeArchiveIsReadInPieces()
    {
        BackupFolder folder;
        // 2^30 bytes, a GiB.
        const qint64 huge = 1LL << 30;
        // The manifest claims the file size and a hash written as 64 'a' characters; the test
        // expects the file not to match it, so verification must read the whole gigabyte to report
        // damage.
        QList<archive::ManifestLine> lines = {{QStringLiteral("osoby.dbt"), huge, QByteArray(64, 'a')}};
        const QByteArray manifest = archive::manifestText(lines);
        const QString path = folder.path(QStringLiteral("huge.tar"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(archive::tarHeader({QStringLiteral("MANIFEST"), manifest.size(), 0644, 0}));
            file.write(manifest + QByteArray(archive::tarPadding(manifest.size()), '\0'));
            file.write(archive::tarHeader({QStringLiteral("osoby.dbt"), huge, 0644, 0}));
            // Growing the file leaves a hole, so the gigabyte of zeros takes almost no disk space.
            QVERIFY(file.resize(file.pos() + huge));
            QVERIFY(file.seek(file.size()));
            file.write(archive::tarEnd(file.size()));
        }
        struct rusage before {};
        ::getrusage(RUSAGE_SELF, &before);
        const QString message = messageOf([&] { backup::verifyArchive(path); });
        struct rusage after {};
        ::getrusage(RUSAGE_SELF, &after);
        QVERIFY2(message.endsWith(
                     QStringLiteral("osoby.dbt does not match its SHA-256 in the MANIFEST (damaged)")),
                 qPrintable(message));
        // On Linux ru_maxrss counts kilobytes, so the peak may grow by less than 32 MiB, a
        // thirty-second of the archive.
        QVERIFY2(after.ru_maxrss - before.ru_maxrss < 32 * 1024,
                 qPrintable(QString::number(after.ru_maxrss)));

        // A manifest above its limit is refused before it is read.
        const QByteArray large = QByteArray("dorvane-backup 1\n") + QByteArray(archive::ManifestLargest, 'x');
        writeArchive(path, {{QStringLiteral("MANIFEST"), large, 0644, 0}});
        QVERIFY2(messageOf([&] { backup::verifyArchive(path); })
                     .endsWith(QStringLiteral(
                         "its MANIFEST has 1048593 bytes, more than the 1048576 a manifest may have")),
                 qPrintable(messageOf([&] { backup::verifyArchive(path); })));
    }

    void aFolderWithoutTablesIsNotBackedUp()
    {
        // An empty temporary folder has no table files, so the backup is refused with a message
        // naming the folder.
        QTemporaryDir empty;
        QCOMPARE(
            messageOf([&] { backup::backupTables(empty.path()); }),
            QStringLiteral("The folder %1 holds no table files (*.dbf, *.dbt) to back up").arg(empty.path()));
    }
};

QTEST_GUILESS_MAIN(TestTableBackup)
#include "TestTableBackup.moc"
