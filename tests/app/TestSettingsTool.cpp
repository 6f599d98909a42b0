/*
 * Runs the settings command-line tool from the build's binary directory as a child process, with
 * XDG_CONFIG_HOME pointing at a temporary home. Each test then checks the tool's exit code, its
 * output or error text, and the settings file it leaves behind.
 */
#include "platform/registry/SettingsFixture.h"

#include <QProcess>
#include <QTest>

namespace {

struct Run {
    // Stays -1 when the tool does not finish within 20 seconds. That sets a timeout apart from the
    // exit codes 0, 1 and 2 checked below.
    int exitCode = -1;
    QString out;
    QString err;
};

Run settingsTool(const TempConfigHome &home, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tool reads and writes the settings file under the temporary home, never the user's own.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(DORVANE_BIN_DIR "/dorvane-settings"), arguments);
    if (!process.waitForFinished(20000))
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace

class TestSettingsTool : public QObject {
    Q_OBJECT
private slots:
    // With no settings file, set-device writes a complete key: the first-run values followed by
    // the device mapping.
    void setDeviceCreatesTheKeyWithTheFirstRunValues()
    {
        TempConfigHome home;
        const Run run = settingsTool(
            home, {QStringLiteral("set-device"), QStringLiteral("COM1"), QStringLiteral("/dev/pts/4")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("COM1 -> /dev/pts/4")), qPrintable(run.out));
        QCOMPARE(home.settingsFileContent(),
                 QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\SoftwareRegQ5]\n"
                            "\"Port\"=dword:00000001\n\"sys_nr\"=\"1\"\n\"sys_nr2\"=\"1\"\n"
                            "\"admin\"=\"A\"\n\"admin2\"=\"U\"\n"
                            "\"COM1\"=\"/dev/pts/4\"\n\n"));
    }

    // A lower-case port name is stored as "COM1". An existing key keeps its other values, and no
    // first-run values are added.
    void setDeviceKeepsAnExistingKey()
    {
        TempConfigHome home;
        home.writeSettingsFile(TempConfigHome::keyFile("\"Port\"=dword:00000002\n\"COM1\"=\"/dev/old\"\n"));
        const Run run = settingsTool(
            home, {QStringLiteral("set-device"), QStringLiteral("com1"), QStringLiteral("/dev/pts/5")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(home.settingsFileContent(),
                 TempConfigHome::keyFile("\"Port\"=dword:00000002\n\"COM1\"=\"/dev/pts/5\"\n"));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Argument errors exit with 2 and a damaged file with 1. Every row starts from a damaged
        // file, and the argument errors still report 2.
        QTest::newRow("no command") << QStringList() << 2 << "usage:";
        QTest::newRow("port 5") << QStringList{"set-device", "COM5", "/dev/x"} << 2
                                << "'COM5' is not one of COM1 to COM4";
        QTest::newRow("missing device") << QStringList{"set-device", "COM1"} << 2 << "unknown command";
        QTest::newRow("damaged key") << QStringList{"set-device", "COM1", "/dev/x"} << 1 << "is damaged";
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TempConfigHome home;
        const QByteArray damaged = "not a settings file\n";
        home.writeSettingsFile(damaged);
        const Run run = settingsTool(home, arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(home.settingsFileContent(), damaged); // nothing written
    }
};

// Needs no application object: the tests only start child processes and read files.
QTEST_APPLESS_MAIN(TestSettingsTool)
#include "TestSettingsTool.moc"
