/*
 * Tests RegFileSettingsStore, which keeps one key as a .reg file inside a settings folder and
 * reads and writes integer and text values of the open key. Each test sets up a TempConfigHome so
 * that the default folder lies in a temporary directory, and often writes the file beforehand. It
 * then calls openKey, the read and write methods and closeKey, and checks the results, the file's
 * bytes and modes, and the messages of the PlatformError exceptions thrown. A writer passed to the
 * constructor, or files::failNextStepForTesting, makes a write fail, which shows that the file and
 * the values in memory stay as they were.
 */
#include "SettingsFixture.h"
#include "platform/base/PlatformError.h"
#include "platform/files/SafeFile.h"
#include "platform/registry/RegFileSettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// The key under test; its file is SoftwareRegQ5.reg in the settings folder.
const QString Key = QStringLiteral("SoftwareRegQ5");

// Returns the message of a PlatformError the action throws, or an empty string if it throws none;
// other exceptions pass through.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const PlatformError &error) {
        return error.message();
    }
    return {};
}

// What a failed write reports: the store's own message, then the file and the system's cause.
QString failedToSet(const QString &name, const QString &file, const QString &cause)
{
    return QStringLiteral("Failed to set data for '%1'.\nThe settings file %2 cannot be written: %3.")
        .arg(name, file, cause);
}

// Owner read and write only. QFile::permissions also reports the User flags when the current user
// owns the file, so both pairs are listed, with no group or other bits.
QFile::Permissions ownerOnly()
{
    return QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void folderFollowsXdgConfigHome()
    {
        TempConfigHome home;
        QCOMPARE(RegFileSettingsStore::defaultFolder(), home.settingsFolder());

        const QByteArray previousHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        const QString fallback = QDir(home.path()).filePath(QStringLiteral(".config/dorvane"));
        // A relative XDG_CONFIG_HOME is not used, and the folder falls back to
        // $HOME/.config/dorvane.
        qputenv("XDG_CONFIG_HOME", "relative/path"); // not absolute: ignored
        QCOMPARE(RegFileSettingsStore::defaultFolder(), fallback);
        qputenv("XDG_CONFIG_HOME", "");
        QCOMPARE(RegFileSettingsStore::defaultFolder(), fallback);
        // HOME is restored here, while XDG_CONFIG_HOME is restored by the fixture's destructor.
        qputenv("HOME", previousHome);
    }

    void openWithoutCreateLeavesMissingKeyAlone()
    {
        TempConfigHome home;
        RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
        // Without create, a missing file makes openKey return false and creates no folder.
        QVERIFY(!store.openKey(Key, false));
        QVERIFY(!store.hasOpenKey());
        QVERIFY(!QFileInfo::exists(home.settingsFolder()));
        // A write with no open key still names the file and says it does not exist, while a read
        // gives only the store's own message.
        QCOMPARE(
            errorOf([&] { store.writeInteger(QStringLiteral("Port"), 1); }),
            failedToSet(QStringLiteral("Port"), home.settingsFile(), QStringLiteral("it does not exist")));
        QCOMPARE(errorOf([&] { store.readInteger(QStringLiteral("Port")); }),
                 QStringLiteral("Failed to get data for 'Port'"));
        QVERIFY(!QFileInfo::exists(home.settingsFile()));
    }

    void openWithCreateMakesAnEmptyPrivateKey()
    {
        TempConfigHome home;
        RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
        QVERIFY(store.openKey(Key, true));
        // Creating the key writes the header and an empty section, ending with the blank line that
        // closes each section.
        QCOMPARE(home.settingsFileContent(),
                 QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\SoftwareRegQ5]\n\n"));
        QCOMPARE(QFile::permissions(home.settingsFile()), ownerOnly());
        // 0x0077 covers every group and other bit, so the folder must be open to its owner alone.
        QCOMPARE(QFile::permissions(home.settingsFolder()) & 0x0077, QFile::Permissions());
        store.closeKey();
        // Reopening without create shows that the key now exists and holds no values.
        QVERIFY(store.openKey(Key, false)); // now it exists
        QVERIFY(!store.valueExists(QStringLiteral("Port")));
    }

    void keyThatCannotBeCreated_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<int>("cause"); // errno of the folder that cannot be made
        // With no blocker, the folder lies inside a plain file named "file", so making it fails
        // with ENOTDIR. With blocker "dorvane", the folder path itself is a plain file, which
        // gives EEXIST.
        QTest::newRow("config home is a file") << QString() << ENOTDIR;
        QTest::newRow("settings folder is a file") << QStringLiteral("dorvane") << EEXIST;
    }
    void keyThatCannotBeCreated()
    {
        QFETCH(QString, blocker);
        QFETCH(int, cause);
        TempConfigHome home;
        const QString blockingFile =
            QDir(home.path()).filePath(blocker.isEmpty() ? QStringLiteral("file") : blocker);
        QFile(blockingFile).open(QIODevice::WriteOnly);
        RegFileSettingsStore store(blocker.isEmpty() ? QDir(blockingFile).filePath(QStringLiteral("dorvane"))
                                                     : blockingFile);
        QVERIFY(!store.openKey(Key, true));
        // The cause names the folder and the strerror text of the expected errno.
        QCOMPARE(errorOf([&] { store.writeInteger(QStringLiteral("Port"), 1); }),
                 failedToSet(QStringLiteral("Port"), store.filePath(Key),
                             QStringLiteral("cannot create the folder %1: %2")
                                 .arg(store.folder(), QString::fromLocal8Bit(std::strerror(cause)))));
        // The blocking file is still empty, so nothing was written into it.
        QCOMPARE(QFileInfo(blockingFile).size(), 0);
    }

    void keyNamesAreOnePathComponent_data()
    {
        QTest::addColumn<QString>("keyName");
        // Each of these names is empty, holds a separator or a line break, or is "..", so none is
        // a single file name inside the folder.
        QTest::newRow("empty") << QString();
        QTest::newRow("backslash") << QStringLiteral("Software\\RegQ5");
        QTest::newRow("slash") << QStringLiteral("../escape");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("line break") << QStringLiteral("a\nb");
    }
    void keyNamesAreOnePathComponent()
    {
        QFETCH(QString, keyName);
        TempConfigHome home;
        RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
        // Each is refused before anything is made, even with create.
        QVERIFY(!store.openKey(keyName, true));
        QVERIFY(!QFileInfo::exists(home.settingsFolder())); // nothing made anywhere
    }

    void readInteger_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("dword") << QByteArray("\"Port\"=dword:00000003") << 3 << QString();
        // ffffffff reads as -1 because the result is an int32_t.
        QTest::newRow("negative dword") << QByteArray("\"Port\"=dword:ffffffff") << -1 << QString();
        QTest::newRow("name in other case") << QByteArray("\"PORT\"=dword:00000002") << 2 << QString();
        // hex(4) bytes 04,00,00,00 are read as the dword 4.
        QTest::newRow("dword as hex(4)") << QByteArray("\"Port\"=hex(4):04,00,00,00") << 4 << QString();
        QTest::newRow("missing") << QByteArray("\"sys_nr\"=\"1\"") << 0 << "Failed to get data for 'Port'";
        // The rows show that size is checked before type. Five, six or eight bytes give "Failed to
        // get data", while four bytes of a type other than dword give "Invalid data type". "12" is
        // six bytes, counted as UTF-16 with its closing zero, and "1" is four.
        QTest::newRow("five bytes") << QByteArray("\"Port\"=hex:01,02,03,04,05") << 0
                                    << "Failed to get data for 'Port'";
        QTest::newRow("qword") << QByteArray("\"Port\"=hex(b):01,00,00,00,00,00,00,00") << 0
                               << "Failed to get data for 'Port'";
        QTest::newRow("text of six bytes")
            << QByteArray("\"Port\"=\"12\"") << 0 << "Failed to get data for 'Port'";
        QTest::newRow("text of four bytes")
            << QByteArray("\"Port\"=\"1\"") << 0 << "Invalid data type for 'Port'";
        QTest::newRow("four binary bytes")
            << QByteArray("\"Port\"=hex:01,00,00,00") << 0 << "Invalid data type for 'Port'";
        QTest::newRow("big-endian dword")
            << QByteArray("\"Port\"=hex(5):00,00,00,01") << 0 << "Invalid data type for 'Port'";
    }
    void readInteger()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, value);
        QFETCH(QString, error);
        TempConfigHome home;
        home.writeSettingsFile(TempConfigHome::keyFile(line));
        RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
        QVERIFY(store.openKey(Key, false));
        // read stays 0 when an exception is thrown, which matches the value column of the error
        // rows.
        int32_t read = 0;
        QCOMPARE(errorOf([&] { read = store.readInteger(QStringLiteral("Port")); }), error);
        QCOMPARE(read, value);
    }

    void readString_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("text") << QByteArray("\"admin\"=\"Tajne 1 \"") << "Tajne 1 " << QString();
        // A missing text reads as an empty string with no error, unlike a missing integer.
        QTest::newRow("missing") << QByteArray("\"Port\"=dword:00000001") << QString() << QString();
        // hex(2) bytes are read as text without the closing zero, and hex(1) bytes are read as
        // UTF-8.
        QTest::newRow("expandable text") << QByteArray("\"admin\"=hex(2):41,42,00") << "AB" << QString();
        QTest::newRow("UTF-8 in hex(1)")
            << QByteArray("\"admin\"=hex(1):c5,bc,0a,00") << QString::fromUtf8("ż\n") << QString();
        QTest::newRow("dword") << QByteArray("\"admin\"=dword:00000001") << QString()
                               << "Invalid data type for 'admin'";
        QTest::newRow("binary") << QByteArray("\"admin\"=hex:41") << QString()
                                << "Invalid data type for 'admin'";
    }
    void readString()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, value);
        QFETCH(QString, error);
        TempConfigHome home;
        home.writeSettingsFile(TempConfigHome::keyFile(line));
        RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
        QVERIFY(store.openKey(Key, false));
        QString read;
        QCOMPARE(errorOf([&] { read = store.readString(QStringLiteral("admin")); }), error);
        QCOMPARE(read, value);
    }

    void writeKeepsEveryOtherValueAndMode()
    {
        TempConfigHome home;
        // The file holds another section before the key, and a hex(7) value that the store has no
        // method for.
        home.writeSettingsFile("REGEDIT4\n\n[HKEY_CURRENT_USER\\Other]\n\"x\"=\"y\"\n\n"
                               "[HKEY_CURRENT_USER\\SoftwareRegQ5]\n"
                               "\"Port\"=dword:00000001\n\"odd\"=hex(7):61,00,00,00\n\"admin\"=\"A\"\n");
        // ReadOther is added so the test can show that a write puts the mode back to owner-only.
        QFile::setPermissions(home.settingsFile(),
                              QFile::permissions(home.settingsFile()) | QFile::ReadOther);
        RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
        QVERIFY(store.openKey(Key, false));
        // "port" matches "Port", so the value changes in place under the spelling Port and no
        // second line appears.
        store.writeInteger(QStringLiteral("port"), 4); // same value, names ignore case
        // A new name is added at the end of the section.
        store.writeString(QStringLiteral("COM1"), QStringLiteral("/dev/pts/3"));
        QCOMPARE(home.settingsFileContent(),
                 QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Other]\n\"x\"=\"y\"\n\n"
                            "[HKEY_CURRENT_USER\\SoftwareRegQ5]\n"
                            "\"Port\"=dword:00000004\n\"odd\"=hex(7):61,00,00,00\n\"admin\"=\"A\"\n"
                            "\"COM1\"=\"/dev/pts/3\"\n\n"));
        QCOMPARE(QFile::permissions(home.settingsFile()), ownerOnly());
        // Only the settings file remains, so no temporary file is left beside it.
        QCOMPARE(QDir(home.settingsFolder()).entryList(QDir::Files),
                 QStringList{QStringLiteral("SoftwareRegQ5.reg")});
        QCOMPARE(store.readInteger(QStringLiteral("Port")), 4);
    }

    void failedWriteLeavesFileAndKeyAsTheyWere()
    {
        TempConfigHome home;
        const QByteArray before = TempConfigHome::keyFile("\"sys_nr\"=\"7\"");
        home.writeSettingsFile(before);
        int attempts = 0;
        // The second argument replaces the file writer: it receives a path and the bytes, and the
        // string it returns is reported as the cause.
        RegFileSettingsStore store(RegFileSettingsStore::defaultFolder(),
                                   [&](const QString &, const QByteArray &) {
                                       ++attempts;
                                       return QStringLiteral("cannot flush: No space left on device");
                                   });
        QVERIFY(store.openKey(Key, false));
        QCOMPARE(errorOf([&] { store.writeString(QStringLiteral("sys_nr"), QStringLiteral("8")); }),
                 failedToSet(QStringLiteral("sys_nr"), home.settingsFile(),
                             QStringLiteral("cannot flush: No space left on device")));
        // The store calls the writer once and does not retry.
        QCOMPARE(attempts, 1);
        QCOMPARE(home.settingsFileContent(), before);
        // The store still holds 7, so a failed write leaves the value in memory unchanged.
        QCOMPARE(store.readString(QStringLiteral("sys_nr")), QStringLiteral("7"));
    }

    void failedRealWriteIsReportedAndLeavesNoTemporaryFile()
    {
        TempConfigHome home;
        const QByteArray before = TempConfigHome::keyFile("\"sys_nr\"=\"7\"");
        home.writeSettingsFile(before);
        RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
        QVERIFY(store.openKey(Key, false));
        // Makes the next flush fail with ENOSPC.
        files::failNextStepForTesting(files::Step::Flush, ENOSPC);
        QCOMPARE(errorOf([&] { store.writeString(QStringLiteral("sys_nr"), QStringLiteral("8")); }),
                 failedToSet(QStringLiteral("sys_nr"), home.settingsFile(),
                             QStringLiteral("cannot flush %1 to the disk: No space left on device")
                                 .arg(home.settingsFile())));
        QCOMPARE(home.settingsFileContent(), before);
        // Hidden is included so that a temporary file whose name begins with a dot would also be
        // seen.
        QCOMPARE(QDir(home.settingsFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("SoftwareRegQ5.reg")});
        // The injected failure affects one write only, and the next write succeeds with an
        // owner-only mode.
        store.writeString(QStringLiteral("sys_nr"), QStringLiteral("9"));
        QCOMPARE(store.readString(QStringLiteral("sys_nr")), QStringLiteral("9"));
        QCOMPARE(QFile::permissions(home.settingsFile()), ownerOnly());
    }

    void damagedOrUnreadableKeyIsReportedAndKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("asFolder");
        QTest::addColumn<QString>("error");
        QTest::newRow("garbage")
            << QByteArray("\x7f\x45\x4c\x46 binary") << false
            << "The settings file %1 is damaged: line 1: the file does not start with REGEDIT4";
        QTest::newRow("bad value line") << TempConfigHome::keyFile("\"Port\"=dword:zz") << false
                                        << "The settings file %1 is damaged: line 4: dword \"zz\" is not a "
                                           "hexadecimal number of 1 to 8 digits";
        // One byte over 1048576 is refused for its size.
        QTest::newRow("too large") << QByteArray(1024 * 1024 + 1, ' ') << false
                                   << "The settings file %1 is damaged: it is larger than 1048576 bytes";
        QTest::newRow("a folder") << QByteArray() << true
                                  << "Cannot read the settings file %1: it is a folder";
    }
    void damagedOrUnreadableKeyIsReportedAndKept()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, asFolder);
        QFETCH(QString, error);
        TempConfigHome home;
        if (asFolder)
            QVERIFY(QDir().mkpath(home.settingsFile()));
        else
            home.writeSettingsFile(content);
        RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
        // Both open modes must report the same error and leave no key open, and neither may
        // replace the damaged file with an empty key.
        for (bool create : {false, true}) {
            QCOMPARE(errorOf([&] { store.openKey(Key, create); }), error.arg(home.settingsFile()));
            QVERIFY(!store.hasOpenKey());
        }
        // The content is kept byte for byte; the folder case has no content to compare.
        if (!asFolder)
            QCOMPARE(home.settingsFileContent(), content);
    }
};

QTEST_APPLESS_MAIN(TestSettingsStore)
#include "TestSettingsStore.moc"
