// The program ended from outside (a logout, a closed terminal, a service stop): a note typed and not
// yet stored reaches the table, as it does when the window's close button is pressed. The program
// runs as a process of its own, this test's executable started again with --child.
#include "MainWindowFixture.h"
#include "common/TestSupport.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DBMemo.h"
#include "records/UsersPage.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

const QString kNote = QStringLiteral("typed, never stored");

// The child: the main window over the tables in dir, logged in, one user added and a note typed
// into it; "ready" on standard output, then the event loop until the program is ended.
int runChild(int argc, char *argv[])
{
    QApplication application(argc, argv);
    MessageRecorder boxes; // a box would wait for an answer nobody gives
    ProgramState state;
    RegFileSettingsStore store(RegFileSettingsStore::defaultFolder());
    TForm1 form(state, store, QString::fromLocal8Bit(argv[2]));
    form.FollowEndOfSession();
    QObject::connect(&form, &TForm1::closed, &application, &QApplication::quit);
    form.show();
    QTest::keyClicks(form.Edit5, QStringLiteral("A"));
    QTest::keyClick(form.Edit5, Qt::Key_Return);
    form.usersPage->SpeedButton4->click();
    form.usersPage->Button9->click();
    QTest::keyClicks(form.usersPage->DBMemo1, kNote);
    std::puts(form.Table1->state() == Table::State::Edit ? "ready" : "not pending");
    std::fflush(stdout);
    return application.exec();
}

} // namespace

class TestEndOfSession : public QObject {
    Q_OBJECT

private slots:
    void signalStoresThePendingNote_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalStoresThePendingNote()
    {
        QFETCH(int, signalNumber);
        TempConfigHome home; // the child inherits it: a first run with the default passwords
        QTemporaryDir tables;
        schemas::createProgramTables(tables.path());

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), tables.path()});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("ready"));

        QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        Table users(QDir(tables.path()).filePath(QStringLiteral("osoby.dbf")));
        users.open();
        QCOMPARE(users.recordCount(), 1);
        QCOMPARE(users.fieldByName(QStringLiteral("INFO")).asString(), kNote);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QApplication application(argc, argv);
    TestEndOfSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestEndOfSession.moc"
