// The command-line manners of every installed executable: --help answers on standard output with
// status 0, --version names the program and its version, anything unknown is refused on standard
// error with status 2. None of them needs a display or touches a file to answer.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

const QStringList Executables = {
    QStringLiteral("dorvane"),
    QStringLiteral("dorvane-launch"),
    QStringLiteral("dorvane-tables"),
    QStringLiteral("dorvane-settings"),
    QStringLiteral("dorvane-programmer-sim"),
};

// Runs with the per-user folders in `home` and without any display: a program that opened a window
// to answer would fail on the missing display instead.
Run run(const QString &program, const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(DORVANE_BIN_DIR "/") + program, arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace

class TestCommandLines : public QObject {
    Q_OBJECT
private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString version = QStringLiteral(" " DORVANE_VERSION "\n");
        for (const QString &program : Executables) {
            const QString usage = QStringLiteral("usage: ") + program;
            const QByteArray name = program.toUtf8();
            QTest::newRow(name + " --help")
                << program << QStringList{QStringLiteral("--help")} << 0 << usage << QString();
            QTest::newRow(name + " --version")
                << program << QStringList{QStringLiteral("--version")} << 0 << program + version << QString();
            QTest::newRow(name + " unknown option")
                << program << QStringList{QStringLiteral("--frobnicate")} << 2 << QString() << usage;
            QTest::newRow(name + " --help with more")
                << program << QStringList{QStringLiteral("--help"), QStringLiteral("x")} << 2 << QString()
                << usage;
        }
        QTest::newRow("dorvane plain word")
            << QStringLiteral("dorvane") << QStringList{QStringLiteral("demo")} << 2 << QString()
            << QStringLiteral("unknown argument 'demo'");
    }

    // `out` must begin standard output (the whole of it for --version); `err` must be in standard
    // error, which is empty when `err` is.
    void answers()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir home;
        const Run result = run(program, arguments, home.path());
        QCOMPARE(result.exitCode, exitCode);
        if (arguments == QStringList{QStringLiteral("--version")})
            QCOMPARE(result.out, out);
        else
            QVERIFY2(result.out.startsWith(out), qPrintable(result.out));
        if (err.isEmpty())
            QCOMPARE(result.err, QString());
        else
            QVERIFY2(result.err.contains(err), qPrintable(result.err));
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCommandLines)
#include "TestCommandLines.moc"
