// dorvane-settings: writes the device behind a COM port into the program's settings key, so that
// "COM1" can name a USB adapter or the simulator's pseudo-terminal instead of /dev/ttyS0.
//
//   dorvane-settings set-device COM1 /dev/pts/3   (an empty device restores the standard one)
//   dorvane-settings path                         (prints the settings file)
//   dorvane-settings --help | --version
//
// A missing key is first created with the first run's values, as the program's first start would.
#include "platform/base/PlatformError.h"
#include "platform/registry/RegFileSettingsStore.h"
#include "platform/serial/ComDevices.h"
#include "state/SettingsDefaults.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace {

constexpr int UsageError = 2;

constexpr const char *Usage = "usage: dorvane-settings set-device COM1|COM2|COM3|COM4 DEVICE\n"
                              "       dorvane-settings path\n"
                              "       dorvane-settings --help | --version\n";

constexpr const char *Help =
    "  set-device COMn DEVICE  make the program's COMn name DEVICE (e.g. /dev/serial/by-id/...);\n"
    "                          an empty DEVICE restores the standard /dev/ttyS0 to /dev/ttyS3\n"
    "  path                    print the settings file ($XDG_CONFIG_HOME/dorvane/SoftwareRegQ5.reg)\n"
    "  --help                  print this text\n"
    "  --version               print the version\n"
    "A missing settings file is first made with the program's first-run values. Errors go to\n"
    "standard error with exit status 1; a wrong command line exits with 2.\n";

int usage(const QString &problem)
{
    QTextStream err(stderr);
    if (!problem.isEmpty())
        err << "dorvane-settings: " << problem << '\n';
    err << Usage;
    return UsageError;
}

int setDevice(RegFileSettingsStore &store, const QString &portName, const QString &device)
{
    static const QRegularExpression comPort(QStringLiteral("^COM([1-4])$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch port = comPort.match(portName);
    if (!port.hasMatch())
        return usage(QStringLiteral("'%1' is not one of COM1 to COM4").arg(portName));
    if (std::any_of(device.begin(), device.end(), [](QChar c) { return c.unicode() < 0x20; }))
        return usage(QStringLiteral("the device name holds a control character"));

    const int portNumber = port.captured(1).toInt();
    const QString file = store.filePath(settings::KeyName);
    OpenSettingsKey key(store, settings::KeyName, false);
    if (!key.opened()) {
        // A key that cannot be created fails the first write, naming the file and the cause.
        store.openKey(settings::KeyName, true);
        settings::writeFirstRunValues(store);
    }
    store.writeString(ComDevices::valueName(portNumber), device);
    QTextStream(stdout) << ComDevices::valueName(portNumber) << " -> "
                        << (device.isEmpty() ? ComDevices::defaultPath(portNumber) : device) << " (" << file
                        << ")\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments == QStringList{QStringLiteral("--help")}) {
        QTextStream(stdout) << Usage << Help;
        return 0;
    }
    if (arguments == QStringList{QStringLiteral("--version")}) {
        QTextStream(stdout) << "dorvane-settings " << DORVANE_VERSION << '\n';
        return 0;
    }
    RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
    try {
        if (arguments.size() == 3 && arguments[0] == QLatin1String("set-device"))
            return setDevice(store, arguments[1], arguments[2]);
        if (arguments.size() == 1 && arguments[0] == QLatin1String("path")) {
            QTextStream(stdout) << store.filePath(settings::KeyName) << '\n';
            return 0;
        }
        return usage(arguments.isEmpty() ? QString() : QStringLiteral("unknown command"));
    } catch (const PlatformError &error) {
        QTextStream(stderr) << "dorvane-settings: " << error.message() << '\n';
        return 1;
    }
}
