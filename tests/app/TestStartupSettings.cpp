/*
 * Tests the startup settings load against a settings file in a temporary config home, recording
 * what the load hands to the window through a set of callbacks. The helper `load` runs
 * `LoadStartupSettings` on a fresh store and turns a thrown `PlatformError` into its message text,
 * which is empty on success. The data-driven tests seed the key with chosen values, then compare
 * the message (with the file and folder placeholders filled in), the `ProgramState` fields, what
 * the view received and whether the file changed. The last two tests check that the port and
 * verify savers write only into a settings file that already exists.
 */
#include "app/PortSetting.h"
#include "app/StartupSettings.h"
#include "app/VerifySetting.h"
#include "platform/base/PlatformError.h"
#include "platform/registry/RegFileSettingsStore.h"
#include "platform/registry/SettingsFixture.h"
#include "state/ProgramState.h"

#include <QFileInfo>
#include <QTest>

namespace {

// What the settings load left in the edits, the serial component and the Groups page.
struct RecordingView {
    QString edit1;
    QString edit2;
    ComDevices devices;
    int selectedPort = 0; // 0: none selected
    bool hintsFilled = false;

    // Builds the view from six callbacks that each capture `this`, so the recorder must outlive
    // every use of the returned view. The first callback reads `edit1` back, so any text the load
    // reads from that edit is the text it wrote there itself.
    StartupView view()
    {
        return {[this] { return edit1; },
                [this](const QString &text) { edit1 = text; },
                [this](const QString &text) { edit2 = text; },
                [this](const ComDevices &paths) { devices = paths; },
                [this](int port) { selectedPort = port; },
                [this] { hintsFilled = true; }};
    }
};

// Runs the load as the create event does: a failure stops it and is what the error box shows.
QString load(ProgramState &state, RecordingView &recorder)
{
    // A new store on the default folder for each call; the tests then read the file through
    // `home`, so they rely on that folder being where `TempConfigHome` puts the settings file.
    RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
    // Only `PlatformError` is turned into text; any other exception leaves `load` and fails the
    // test.
    try {
        LoadStartupSettings(state, store, recorder.view());
    } catch (const PlatformError &error) {
        return error.message();
    }
    // Empty means the load finished without an error, which is what the data rows write as
    // `QString()`.
    return {};
}

// A password as the test tables write it: the loaded text, or a mark for one that was never loaded.
const QString NotLoaded = QStringLiteral("<not loaded>");
// Maps a missing password to the `NotLoaded` mark, so a password loaded as an empty string stays
// "" and can be told apart from one never loaded.
QString loaded(const std::optional<QString> &password)
{
    return password.value_or(NotLoaded);
}

// The sentence a failed load adds when the key exists.
const QString Recovery = QStringLiteral(
    "\nRepair the settings file <file>, or remove it so that the next start writes the defaults.");

// Fills in the places of the temporary settings file and folder.
QString placed(QString text, const TempConfigHome &home)
{
    // Text with neither placeholder comes back unchanged, so rows without a path can go through
    // `placed` as well.
    return text.replace(QLatin1String("<file>"), home.settingsFile())
        .replace(QLatin1String("<folder>"), home.settingsFolder());
}

// The two password lines of the defaults, administrator "A" and user "U", for building keys that
// should load without a password fault.
const QByteArray Passwords = "\"admin\"=\"A\"\n\"admin2\"=\"U\"\n";

// The exact bytes a first run must write: the REGEDIT4 header, a blank line, the key section, Port
// as dword 1, `sys_nr` and `sys_nr2` as the text "1", the two passwords, and a closing blank line.
// The save tests below edit a copy of it to get their expected content.
const QByteArray FirstRunFile = "REGEDIT4\n\n[HKEY_CURRENT_USER\\SoftwareRegQ5]\n"
                                "\"Port\"=dword:00000001\n\"sys_nr\"=\"1\"\n\"sys_nr2\"=\"1\"\n"
                                "\"admin\"=\"A\"\n\"admin2\"=\"U\"\n\n";

} // namespace

class TestStartupSettings : public QObject {
    Q_OBJECT
private slots:
    // With no settings file, the load must write the defaults, readable and writable only by the
    // owner, and load them as if they had been read back.
    void firstRunCreatesTheKeyWithFiveValues()
    {
        TempConfigHome home;
        ProgramState state;
        RecordingView view;
        QCOMPARE(load(state, view), QString());
        QCOMPARE(home.settingsFileContent(), FirstRunFile);
        QCOMPARE(QFile::permissions(home.settingsFile()),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(state.PortNumber, 1);
        QCOMPARE(state.SystemCode, 1);
        QCOMPARE(loaded(state.AdminPassword), QStringLiteral("A"));
        QCOMPARE(loaded(state.UserPassword), QStringLiteral("U"));
        QCOMPARE(state.Connected, 0);
        QCOMPARE(view.edit1, QStringLiteral("1"));
        QCOMPARE(view.edit2, QStringLiteral("1"));
        QCOMPARE(view.selectedPort, 1);
        QCOMPARE(view.devices.paths, ComDevices::defaultPaths());
        QVERIFY(view.hintsFilled);

        // the second run reads the key it made and changes nothing
        ProgramState again;
        RecordingView secondView;
        QCOMPARE(load(again, secondView), QString());
        QCOMPARE(loaded(again.AdminPassword), QStringLiteral("A"));
        QCOMPARE(home.settingsFileContent(), FirstRunFile);
    }

    // Each row: the key's values (or a special set-up), the error shown, and what was loaded.
    void failuresStopTheLoadWhereTheyArise_data()
    {
        // The columns after "error" follow the order in which the load fills things: Port, the
        // `sys_nr` text into edit1, admin, admin2, the system code parsed from edit1, `sys_nr2`
        // into edit2, then the port selection and the hints. A row that fails partway keeps the
        // values from before the failure, as in "admin2 as dword", which still has port 2, edit1
        // "5" and admin "Adm".
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("portNumber");
        QTest::addColumn<QString>("edit1");
        QTest::addColumn<QString>("admin");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("systemCode");
        QTest::addColumn<QString>("edit2");
        QTest::addColumn<int>("selectedPort");
        QTest::addColumn<bool>("hintsFilled");

        // `sys_nr` and `sys_nr2` differ (42 and 7), so a mix-up between edit1 and edit2 would
        // show.
        const QByteArray rest =
            "\"sys_nr\"=\"42\"\n\"sys_nr2\"=\"7\"\n\"admin\"=\"Adm\"\n\"admin2\"=\"Usr\"\n";
        const QByteArray passwords = Passwords;
        QTest::newRow("all good, port 3") << "\"Port\"=dword:00000003\n" + rest << QString() << 3 << "42"
                                          << "Adm"
                                          << "Usr" << 42 << "7" << 3 << true;
        // Each Port value is kept in `PortNumber` as stored, but only 1 to 4 selects a port. 0, 5
        // and -1 (dword ffffffff) all leave the selection at 0, and the load still succeeds.
        QTest::newRow("port 0 selects nothing")
            << "\"Port\"=dword:00000000\n" + rest << QString() << 0 << "42"
            << "Adm"
            << "Usr" << 42 << "7" << 0 << true;
        QTest::newRow("port 5 selects nothing")
            << "\"Port\"=dword:00000005\n" + rest << QString() << 5 << "42"
            << "Adm"
            << "Usr" << 42 << "7" << 0 << true;
        QTest::newRow("port -1 selects nothing")
            << "\"Port\"=dword:ffffffff\n" + rest << QString() << -1 << "42"
            << "Adm"
            << "Usr" << 42 << "7" << 0 << true;
        // A plain file sits where the settings folder should be, so writing the first default
        // value fails. The message then has no Recovery sentence, because no key exists yet.
        QTest::newRow("key cannot be created") << QByteArray("<blocked>")
                                               << "Failed to set data for 'Port'.\nThe settings file <file> "
                                                  "cannot be written: cannot create the "
                                                  "folder <folder>: File exists."
                                               << 0 << "" << NotLoaded << NotLoaded << 0 << "" << 0 << false;
        // A key section with no values: reading Port fails and nothing else is loaded.
        QTest::newRow("empty key") << QByteArray() << "Failed to get data for 'Port'." + Recovery << 0 << ""
                                   << NotLoaded << NotLoaded << 0 << "" << 0 << false;
        QTest::newRow("Port missing") << rest << "Failed to get data for 'Port'." + Recovery << 0 << ""
                                      << NotLoaded << NotLoaded << 0 << "" << 0 << false;
        // Binary data of the wrong length for Port is reported as a failed read, not as a wrong
        // type, unlike the text Port in the next row.
        QTest::newRow("Port of five bytes")
            << "\"Port\"=hex:01,02,03,04,05\n" + rest << "Failed to get data for 'Port'." + Recovery << 0
            << "" << NotLoaded << NotLoaded << 0 << "" << 0 << false;
        QTest::newRow("Port as text")
            << "\"Port\"=\"1\"\n" + rest << "Invalid data type for 'Port'." + Recovery << 0 << "" << NotLoaded
            << NotLoaded << 0 << "" << 0 << false;
        // The wrong type stops the load right after Port, so port 2 is kept and everything after
        // it is left as it was.
        QTest::newRow("sys_nr as dword") << QByteArray("\"Port\"=dword:00000002\n\"sys_nr\"=dword:00000001\n")
                                         << "Invalid data type for 'sys_nr'." + Recovery << 2 << ""
                                         << NotLoaded << NotLoaded << 0 << "" << 0 << false;
        QTest::newRow("admin as binary")
            << QByteArray("\"Port\"=dword:00000002\n\"sys_nr\"=\"5\"\n\"admin\"=hex:41\n")
            << "Invalid data type for 'admin'." + Recovery << 2 << "5" << NotLoaded << NotLoaded << 0 << ""
            << 0 << false;
        QTest::newRow("admin2 as dword") << QByteArray("\"Port\"=dword:00000002\n\"sys_nr\"=\"5\"\n\"admin\"="
                                                       "\"Adm\"\n\"admin2\"=dword:00000001\n")
                                         << "Invalid data type for 'admin2'." + Recovery << 2 << "5"
                                         << "Adm" << NotLoaded << 0 << "" << 0 << false;
        QTest::newRow("sys_nr2 as dword")
            << QByteArray("\"Port\"=dword:00000002\n\"sys_nr\"=\"5\"\n\"admin\"=\"Adm\"\n"
                          "\"admin2\"=\"Usr\"\n\"sys_nr2\"=dword:00000001\n")
            << "Invalid data type for 'sys_nr2'." + Recovery << 2 << "5"
            << "Adm"
            << "Usr" << 5 << "" << 0 << false;
        // Unlike Port, a missing `sys_nr2` is not an error: it reads as empty text, and the load
        // goes on to select port 2 and fill the hints.
        QTest::newRow("sys_nr2 missing reads as empty")
            << QByteArray("\"Port\"=dword:00000002\n\"sys_nr\"=\"5\"\n" + passwords) << QString() << 2 << "5"
            << "A"
            << "U" << 5 << "" << 2 << true;
        // Edit1 already holds "abc" and both passwords are loaded when the parse fails, which
        // shows that the system code is parsed from edit1 after the passwords are read.
        QTest::newRow("sys_nr abc") << QByteArray(
                                           "\"Port\"=dword:00000002\n\"sys_nr\"=\"abc\"\n\"sys_nr2\"=\"7\"\n"
                                           "\"admin\"=\"Adm\"\n\"admin2\"=\"Usr\"\n")
                                    << "'abc' is not a valid integer value." + Recovery << 2 << "abc"
                                    << "Adm"
                                    << "Usr" << 0 << "" << 0 << false;
        // A missing `sys_nr` reads as empty text as well, so the failure comes from the parse of
        // '' and not from the read.
        QTest::newRow("sys_nr missing") << QByteArray("\"Port\"=dword:00000002\n" + passwords)
                                        << "'' is not a valid integer value." + Recovery << 2 << ""
                                        << "A"
                                        << "U" << 0 << "" << 0 << false;
        // The system code must fit a signed 32-bit int: 2147483648 is one past the largest value
        // and is refused, while -2147483648 in the next row loads as `INT32_MIN`.
        QTest::newRow("sys_nr beyond 32 bits")
            << QByteArray("\"Port\"=dword:00000002\n\"sys_nr\"=\"2147483648\"\n" + passwords)
            << "'2147483648' is not a valid integer value." + Recovery << 2 << "2147483648"
            << "A"
            << "U" << 0 << "" << 0 << false;
        QTest::newRow("sys_nr negative")
            << QByteArray("\"Port\"=dword:00000002\n\"sys_nr\"=\"-2147483648\"\n" + passwords) << QString()
            << 2 << "-2147483648"
            << "A"
            << "U" << int(INT32_MIN) << "" << 2 << true;
        QTest::newRow("damaged file") << QByteArray("<damaged>")
                                      << "The settings file <file> is damaged: line 1: "
                                         "the file does not start with REGEDIT4." +
                                             Recovery
                                      << 0 << "" << NotLoaded << NotLoaded << 0 << "" << 0 << false;
    }
    void failuresStopTheLoadWhereTheyArise()
    {
        QFETCH(QByteArray, values);
        QFETCH(QString, error);
        TempConfigHome home;
        // The marker values pick a special set-up instead of a key. Opening a `QFile` for writing
        // at the folder's path creates an empty file there.
        if (values == "<blocked>")
            QFile(home.settingsFolder()).open(QIODevice::WriteOnly); // a file where the folder should be
        else if (values == "<damaged>")
            home.writeSettingsFile("[HKEY_CURRENT_USER\\SoftwareRegQ5]\n");
        else
            home.writeSettingsFile(TempConfigHome::keyFile(values));
        // The file as it was before the load, whatever the set-up, so a failed or partial load can
        // be shown to write nothing.
        const QByteArray before = home.settingsFileContent();

        ProgramState state;
        RecordingView view;
        // The error column keeps the file and folder placeholders, since the real paths are known
        // only once `home` exists.
        QCOMPARE(load(state, view), placed(error, home));
        QTEST(state.PortNumber, "portNumber");
        QTEST(view.edit1, "edit1");
        QTEST(loaded(state.AdminPassword), "admin");
        QTEST(loaded(state.UserPassword), "user");
        QTEST(state.SystemCode, "systemCode");
        QTEST(view.edit2, "edit2");
        QTEST(view.selectedPort, "selectedPort");
        QTEST(view.hintsFilled, "hintsFilled");
        QCOMPARE(state.PortLabel, QString()); // the port selection sets it, not the load
        QCOMPARE(state.Connected, 0);
        QCOMPARE(home.settingsFileContent(), before); // an existing key is never completed or repaired
    }

    // A password the key lacks or gives twice is not loaded, so no typed text opens its role, and the
    // box says so; the rest of the load goes on. A password stored empty on purpose is loaded.
    void passwordsMissingOrGivenTwiceAreNotLoaded_data()
    {
        QTest::addColumn<QByteArray>("passwords");
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("admin");
        QTest::addColumn<QString>("user");

        const QString noAdmin = "The settings key has no \"admin\" value: the administrator password was "
                                "not loaded, and no password opens the administrator role.";
        const QString noUser = "The settings key has no \"admin2\" value: the user password was not "
                               "loaded, and no password opens the user role.";
        const QString adminTwice = "The settings key gives the value \"admin\" twice: the administrator "
                                   "password was not loaded, and no password opens the administrator role.";
        const QString userTwice = "The settings key gives the value \"admin2\" twice: the user password was "
                                  "not loaded, and no password opens the user role.";
        QTest::newRow("admin missing")
            << QByteArray("\"admin2\"=\"Usr\"\n") << QStringList{noAdmin} << NotLoaded << "Usr";
        QTest::newRow("admin2 missing")
            << QByteArray("\"admin\"=\"Adm\"\n") << QStringList{noUser} << "Adm" << NotLoaded;
        QTest::newRow("both missing")
            << QByteArray() << QStringList{noAdmin, noUser} << NotLoaded << NotLoaded;
        // A duplicate makes the password not loaded even when the first occurrence had text: "Adm"
        // is dropped here. The other password still loads.
        QTest::newRow("admin twice, the second empty")
            << QByteArray("\"admin\"=\"Adm\"\n\"admin2\"=\"Usr\"\n\"admin\"=\"\"\n")
            << QStringList{adminTwice} << NotLoaded << "Usr";
        // Value names are matched regardless of letter case, so "ADMIN2" counts as a second
        // `admin2`.
        QTest::newRow("admin2 twice, in another letter case")
            << QByteArray("\"admin\"=\"Adm\"\n\"admin2\"=\"Usr\"\n\"ADMIN2\"=\"\"\n")
            << QStringList{userTwice} << "Adm" << NotLoaded;
        // Empty text that is actually present is a real password: both load as "", and there is no
        // fault.
        QTest::newRow("both stored empty on purpose")
            << QByteArray("\"admin\"=\"\"\n\"admin2\"=\"\"\n") << QStringList{} << ""
            << "";
    }
    void passwordsMissingOrGivenTwiceAreNotLoaded()
    {
        QFETCH(QByteArray, passwords);
        QFETCH(QStringList, faults);
        TempConfigHome home;
        // Port 2 and `sys_nr` 5 are fixed, so that the checks after the load can show the rest of
        // the load went on.
        home.writeSettingsFile(
            TempConfigHome::keyFile("\"Port\"=dword:00000002\n\"sys_nr\"=\"5\"\n" + passwords));
        ProgramState state;
        RecordingView view;
        // One recovery sentence, after all the faults.
        const QString recovery =
            "\nGive each password once in the settings file <file>, as a line \"admin\"=\"...\" or "
            "\"admin2\"=\"...\" (the administrator can also set the user password on the Setting page), or "
            "remove the file so that the next start writes the defaults.";
        // The faults are joined by newlines, and the recovery sentence is added once. For example,
        // "both missing" gives noAdmin, a newline, noUser, then the recovery. Because `load`
        // returns text only from a caught `PlatformError` while the checks below find port 2
        // selected and the hints filled, the password fault is thrown only after the rest of the
        // load has finished.
        QCOMPARE(load(state, view),
                 faults.isEmpty() ? QString() : placed(faults.join('\n') + recovery, home));
        QTEST(loaded(state.AdminPassword), "admin");
        QTEST(loaded(state.UserPassword), "user");
        QCOMPARE(state.SystemCode, 5);
        QCOMPARE(view.selectedPort, 2);
        QVERIFY(view.hintsFilled);
    }

    // The devices behind COM1..COM4 are read on their own: neither a failed load nor a damaged
    // device value keeps the others from the serial component, the port selection or the hints.
    void comDevicesAreReadBesideTheLoad_data()
    {
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<int>("selectedPort");
        QTest::addColumn<bool>("hintsFilled");

        // COM2 is absent and COM3 is empty, and both fall back to the standard devices
        // `/dev/ttyS1` and `/dev/ttyS2`, as `mappedDevices` shows. Only COM1 and COM4 are mapped
        // elsewhere.
        const QByteArray mapped =
            "\"COM1\"=\"/dev/pts/7\"\n\"COM3\"=\"\"\n\"COM4\"=\"/dev/serial/by-id/usb-X\"\n";
        const QStringList mappedDevices{"/dev/pts/7", "/dev/ttyS1", "/dev/ttyS2", "/dev/serial/by-id/usb-X"};
        const QString com2Damaged = "Invalid data type for 'COM2'. COM2 uses its standard device /dev/ttyS1 "
                                    "until the value 'COM2' in the settings file <file> is a text naming "
                                    "another device.";
        QTest::newRow("load succeeds") << "\"Port\"=dword:00000001\n\"sys_nr\"=\"1\"\n" + Passwords + mapped
                                       << QString() << mappedDevices << 1 << true;
        // A failed load still hands over the mapped devices, but selects no port and fills no
        // hints.
        QTest::newRow("sys_nr abc") << "\"Port\"=dword:00000002\n\"sys_nr\"=\"abc\"\n" + Passwords + mapped
                                    << "'abc' is not a valid integer value." + Recovery << mappedDevices << 0
                                    << false;
        QTest::newRow("Port missing")
            << "\"sys_nr\"=\"1\"\n" + mapped << "Failed to get data for 'Port'." + Recovery << mappedDevices
            << 0 << false;
        // A COM2 value of the wrong type reports `com2Damaged`, yet port 3 is selected and the
        // hints are filled, so this fault is thrown after the load completes. COM2 keeps its
        // standard device.
        QTest::newRow("COM2 not a text") << "\"Port\"=dword:00000003\n\"sys_nr\"=\"1\"\n" + Passwords +
                                                mapped + "\"COM2\"=dword:00000001\n"
                                         << com2Damaged << mappedDevices << 3 << true;
        // With both faults, the load's message comes first, then a newline, then the COM2 message.
        QTest::newRow("COM2 not a text and sys_nr abc")
            << "\"Port\"=dword:00000003\n\"sys_nr\"=\"abc\"\n" + Passwords + mapped + "\"COM2\"=hex:41\n"
            << "'abc' is not a valid integer value." + Recovery + "\n" + com2Damaged << mappedDevices << 0
            << false;
        // The damaged file's message appears once, even though the devices are read separately
        // from the load, and every device keeps its default path.
        QTest::newRow("damaged file, reported once")
            << QByteArray("<damaged>")
            << "The settings file <file> is damaged: line 1: the file does not start with REGEDIT4." +
                   Recovery
            << ComDevices::defaultPaths() << 0 << false;
    }
    void comDevicesAreReadBesideTheLoad()
    {
        QFETCH(QByteArray, values);
        QFETCH(QString, error);
        TempConfigHome home;
        // This damaged file differs from the one in the failures test, but it also lacks the
        // REGEDIT4 header, so the same line-1 message applies.
        home.writeSettingsFile(values == "<damaged>" ? QByteArray("[damaged]\n")
                                                     : TempConfigHome::keyFile(values));

        ProgramState state;
        RecordingView view;
        QCOMPARE(load(state, view), placed(error, home));
        QTEST(view.devices.paths, "devices");
        QTEST(view.selectedPort, "selectedPort");
        QTEST(view.hintsFilled, "hintsFilled");
    }

    // "verify" is read beside the five values: missing is off, a wrong type is off and told.
    void verifySettingIsReadBesideTheLoad_data()
    {
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("verifyCards");
        QTest::addColumn<int>("selectedPort");

        const QByteArray sound = "\"Port\"=dword:00000002\n\"sys_nr\"=\"1\"\n" + Passwords;
        const QString wrongType =
            "Invalid data type for 'verify'. Cards are not verified after writing until the value 'verify' "
            "in the settings file <file> is a number, 0 or 1, or \"Verify cards after writing\" is chosen "
            "in the Tools menu.";
        // "verify" is off when missing and when 0, and on for 1 or any other number, such as 2.
        // None of these change the port selection.
        QTest::newRow("missing") << sound << QString() << false << 2;
        QTest::newRow("on") << sound + "\"verify\"=dword:00000001\n" << QString() << true << 2;
        QTest::newRow("off") << sound + "\"verify\"=dword:00000000\n" << QString() << false << 2;
        QTest::newRow("any other number is on") << sound + "\"verify\"=dword:00000002\n"
                                                << QString() << true << 2;
        // A text "verify" is reported as a wrong type and leaves verifying off, but port 2 is
        // still selected, so this fault comes after the load completes.
        QTest::newRow("text") << sound + "\"verify\"=\"1\"\n" << wrongType << false << 2;
        QTest::newRow("text and sys_nr abc")
            << QByteArray("\"Port\"=dword:00000002\n\"sys_nr\"=\"abc\"\n\"verify\"=\"1\"\n" + Passwords)
            << "'abc' is not a valid integer value." + Recovery + "\n" + wrongType << false << 0;
        // "verify" is read even when the load fails on Port.
        QTest::newRow("on, although Port is missing")
            << QByteArray("\"sys_nr\"=\"1\"\n\"verify\"=dword:00000001\n")
            << "Failed to get data for 'Port'." + Recovery << true << 0;
    }
    void verifySettingIsReadBesideTheLoad()
    {
        QFETCH(QByteArray, values);
        QFETCH(QString, error);
        TempConfigHome home;
        home.writeSettingsFile(TempConfigHome::keyFile(values));
        ProgramState state;
        RecordingView view;
        QCOMPARE(load(state, view), placed(error, home));
        QTEST(state.VerifyCards, "verifyCards");
        QTEST(view.selectedPort, "selectedPort");
    }

    // Reading "verify" from a damaged file must not add a second copy of the damaged-file message,
    // and verifying stays off.
    void damagedFileIsReportedOnceWithVerify()
    {
        TempConfigHome home;
        home.writeSettingsFile("[damaged]\n");
        ProgramState state;
        RecordingView view;
        QCOMPARE(
            load(state, view),
            placed("The settings file <file> is damaged: line 1: the file does not start with REGEDIT4." +
                       Recovery,
                   home));
        QVERIFY(!state.VerifyCards);
    }

    void saveVerifySettingWritesOnlyAnExistingKey()
    {
        TempConfigHome home;
        home.writeSettingsFile(FirstRunFile);
        RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
        // Saving true and reading it back goes through the store alone, without `ProgramState`.
        SaveVerifySetting(store, true);
        QCOMPARE(ReadVerifySetting(store).verifyCards, true);
        SaveVerifySetting(store, false);
        QByteArray expected = FirstRunFile;
        // One "verify" line, holding the last value saved, goes into the key section right after
        // `admin2` and before the closing blank line; `size() - 1` is the position of the final
        // newline. A second save replaces the value rather than adding a line.
        expected.insert(expected.size() - 1, "\"verify\"=dword:00000000\n");
        QCOMPARE(home.settingsFileContent(), expected);
        QVERIFY(!store.hasOpenKey());

        QVERIFY(QFile::remove(home.settingsFile()));
        // With the file gone, the save throws and does not create a new file.
        QVERIFY_THROWS_EXCEPTION(PlatformError, SaveVerifySetting(store, true));
        QVERIFY(!QFileInfo::exists(home.settingsFile()));
    }

    void savePortSettingWritesOnlyAnExistingKey()
    {
        TempConfigHome home;
        home.writeSettingsFile(FirstRunFile);
        ProgramState state;
        state.PortNumber = 4;
        RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
        SavePortSetting(state, store);
        QByteArray expected = FirstRunFile;
        // Port is the only dword in `FirstRunFile`, so this replaces exactly its value and leaves
        // the rest of the file as the first run wrote it.
        expected.replace("dword:00000001", "dword:00000004");
        QCOMPARE(home.settingsFileContent(), expected);
        QVERIFY(!store.hasOpenKey()); // closed again at once

        QVERIFY(QFile::remove(home.settingsFile())); // the key removed while the program runs
        try {
            SavePortSetting(state, store);
            QFAIL("the write into a removed key succeeded");
        } catch (const PlatformError &error) {
            // A write into a key whose file is gone fails with "it does not exist", not with the
            // folder message of a blocked first run.
            QCOMPARE(error.message(),
                     placed(QStringLiteral("Failed to set data for 'Port'.\nThe settings file "
                                           "<file> cannot be written: it does not exist."),
                            home));
        }
        QVERIFY(!QFileInfo::exists(home.settingsFile()));
    }
};

// No application object is created, so these tests run the load only through the recording view's
// callbacks.
QTEST_APPLESS_MAIN(TestStartupSettings)
#include "TestStartupSettings.moc"
