// The program killed at every step of a card's write: after each block frame and after the write.
// The card register must hold the card from before its first frame, so that no card the program
// may have written is out there without its record, and the next start tells it.
//
// The program runs in a child process (this executable, started again with DORVANE_KILL_AT set),
// which kills itself with SIGKILL at the chosen moment; the simulated programmer is the parent's,
// so the card survives the program.
#include "ProgramUnderTest.h"
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "card/CardCode.h"
#include "card/TForm3.h"
#include "card/TForm4.h"
#include "common/TestSupport.h"
#include "platform/base/Pause.h"
#include "platform/dbase/Table.h"
#include "platform/registry/RegFileSettingsStore.h"
#include "records/TableSchemas.h"
#include "records/UsersPage.h"
#include "register/CardRegister.h"
#include "state/ProgramState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

namespace {

constexpr int kAfterTheWrite = 7; // the kill after the write: past the sixth frame's pause

// The child: the program over the folder given, COM1 on the parent's simulator, the first user's
// duplicate written with "Program"; killed after frame killAt (1..6) or once the write is over.
int runProgramUntilKilled(const QString &folder, const QString &device, int killAt)
{
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QDir().mkpath(configHome.filePath(QStringLiteral("dorvane")));
    QFile key(configHome.filePath(QStringLiteral("dorvane/SoftwareRegQ5.reg")));
    if (!key.open(QIODevice::WriteOnly))
        return 3;
    key.write("REGEDIT4\n\n[HKEY_CURRENT_USER\\SoftwareRegQ5]\n\"Port\"=dword:00000001\n\"sys_nr\"=\"1\"\n"
              "\"sys_nr2\"=\"1\"\n\"admin\"=\"A\"\n\"admin2\"=\"U\"\n\"COM1\"=\"" +
              device.toLocal8Bit() + "\"\n");
    key.close();

    MessageRecorder boxes; // none is expected; one would otherwise wait for a click
    ProgramState state;
    RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
    TForm1 form1(state, store, folder);
    TForm2 form2;
    TForm3 form3;
    TForm4 form4;
    form1.attachWindows(&form2, &form3, &form4);
    form1.show();
    form1.Edit5->setText(QStringLiteral("A"));
    form1.BitBtn1Click();
    form1.COM11->trigger();
    if (!state.Connected || !boxes.boxes.isEmpty())
        return 4;

    int pauses = 0;
    setPauseFunction([&](int milliseconds) {
        if (++pauses == killAt)
            ::raise(SIGKILL);
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    });
    form1.usersPage->CBox2->setChecked(true);
    form1.usersPage->Button4->click();
    ::raise(SIGKILL);
    return 5;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void copyFolder(const QString &from, const QString &to)
{
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
}

} // namespace

class TestCardWriteKilled : public QObject {
    Q_OBJECT
private slots:
    void killedDuringTheWrite_data()
    {
        QTest::addColumn<int>("killAt");
        for (int frame = 1; frame <= 6; ++frame)
            QTest::addRow("after frame %d", frame) << frame;
        QTest::newRow("after the write") << kAfterTheWrite;
    }
    void killedDuringTheWrite()
    {
        QFETCH(int, killAt);
        SimulatorProcess sim;
        QVERIFY(sim.isRunning());
        QVERIFY(sim.command(QStringLiteral("blank")).startsWith(QLatin1String("ok")));
        QTemporaryDir folder;
        schemas::createProgramTables(folder.path());
        {
            Table users(folder.filePath(QStringLiteral("osoby.dbf")));
            users.open();
            users.insert();
            users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(7);
            users.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Nowak"));
            users.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Anna"));
            users.fieldByName(QStringLiteral("INDEX")).setAsInteger(2);
            users.post();
        }

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DORVANE_KILL_AT"), QString::number(killAt));
        environment.insert(QStringLiteral("DORVANE_KILL_FOLDER"), folder.path());
        environment.insert(QStringLiteral("DORVANE_KILL_DEVICE"), sim.devicePath());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit); // killed, not ended
        QThread::msleep(100);                              // the simulator takes the last frame

        // The card holds the frames that reached it: blocks 1 and 2 carry the duplicate's code.
        const int blocksWritten = qMin(killAt, 6);
        QCOMPARE(sim.command(QStringLiteral("save ") + sim.filePath(QStringLiteral("card.img"))),
                 QStringLiteral("ok save"));
        const QByteArray image = fileBytes(sim.filePath(QStringLiteral("card.img")));
        QCOMPARE(image.size(), 32);
        const CodeFrame code = EncodeCodeFrame(MakeCardCode(1, 7, 3));
        const QByteArray codeBytes(reinterpret_cast<const char *>(code.data()), 8);
        QCOMPARE(image.mid(4, qMin(blocksWritten, 2) * 4), codeBytes.left(qMin(blocksWritten, 2) * 4));
        QCOMPARE(image.mid(4 + blocksWritten * 4, (6 - blocksWritten) * 4),
                 QByteArray((6 - blocksWritten) * 4, '\0'));

        // The register holds the card from before its first frame; only a finished write completed it.
        const QList<CardRecord> records = CardRegister(folder.path()).readAll();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].cardNumber, 7);
        QCOMPARE(records[0].index, 3);
        QCOMPARE(records[0].outcome,
                 killAt == kAfterTheWrite ? CardOutcome::Written : CardOutcome::BeingWritten);
        {
            Table users(folder.filePath(QStringLiteral("osoby.dbf")));
            users.open();
            QCOMPARE(users.fieldByName(QStringLiteral("INDEX")).asInteger(), killAt == kAfterTheWrite ? 3 : 2);
        }

        // The next start tells an unfinished card once, after login, and keeps it as unknown outcome.
        for (int start = 1; start <= 2; ++start) {
            ProgramUnderTest program([&](const QString &to) { copyFolder(folder.path(), to); });
            QVERIFY(program.started());
            program.logInAndConnect(QStringLiteral("A"));
            const QStringList messages = program.takeMessages();
            const QList<CardRecord> after = CardRegister(program.form1().workingDirectory()).readAll();
            QCOMPARE(after.size(), 1);
            if (killAt == kAfterTheWrite) {
                QCOMPARE(messages, QStringList());
                QCOMPARE(after[0].outcome, CardOutcome::Written);
                break;
            }
            QCOMPARE(after[0].outcome, CardOutcome::UnknownOutcome);
            if (start == 2) {
                QCOMPARE(messages, QStringList()); // told once
                break;
            }
            QCOMPARE(messages.size(), 1);
            const QString when = records[0].when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(messages[0].startsWith(QLatin1String("Card register: The program ended while these cards "
                                                          "were being written")) &&
                         messages[0].contains(QStringLiteral("Nowak Anna (7), index 3, ") + when),
                     qPrintable(messages[0]));
            // The next start begins from the register this one settled.
            const QString settled = QDir(program.form1().workingDirectory()).filePath(QStringLiteral("karty.dbf"));
            QFile::remove(folder.filePath(QStringLiteral("karty.dbf")));
            QVERIFY(QFile::copy(settled, folder.filePath(QStringLiteral("karty.dbf"))));
        }
    }
};

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("DORVANE_KILL_AT"))
        return runProgramUntilKilled(qEnvironmentVariable("DORVANE_KILL_FOLDER"),
                                     qEnvironmentVariable("DORVANE_KILL_DEVICE"),
                                     qEnvironmentVariableIntValue("DORVANE_KILL_AT"));
    TestCardWriteKilled test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestCardWriteKilled.moc"
