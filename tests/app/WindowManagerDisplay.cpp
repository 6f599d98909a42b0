/*
 * Starts an Xvfb server and an openbox window manager on it, when both executables are found on
 * the PATH, and waits for each to show it is ready. On success it points DISPLAY and
 * QT_QPA_PLATFORM at the new display. On failure it records the reason in m_whyNot. The destructor
 * stops whichever processes are still running, the window manager before the server.
 */
#include "WindowManagerDisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

WindowManagerDisplay::WindowManagerDisplay()
{
    // The outcome of start() becomes the result of available(); any failure leaves m_available
    // false, and m_whyNot says why.
    m_available = start();
}

WindowManagerDisplay::~WindowManagerDisplay()
{
    // The window manager is stopped first, while the display it is a client of still exists.
    for (QProcess *process : {&m_windowManager, &m_server}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        // Each process gets 5 s to end after terminate(), then it is killed; the second wait
        // collects the killed process.
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(5000);
    }
}

bool WindowManagerDisplay::start()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString windowManager = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (server.isEmpty() || windowManager.isEmpty()) {
        m_whyNot = QStringLiteral("needs Xvfb and openbox");
        return false;
    }

    // The server picks a free display and writes its number on its standard output.
    m_server.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
    QByteArray number;
    // Reads until a whole line has arrived; each wait allows up to 10 s, so a silent or exited
    // server ends the loop without a newline.
    while (!number.contains('\n') && m_server.waitForReadyRead(10000))
        number += m_server.readAllStandardOutput();
    if (!number.contains('\n')) {
        m_whyNot = QStringLiteral("Xvfb did not start");
        return false;
    }
    // trimmed() drops the line end, so an output of "5\n" becomes the display name ":5".
    const QByteArray display = ':' + number.trimmed();

    // openbox runs its start-up command once it manages the screen.
    const QString ready = m_dir.filePath(QStringLiteral("ready"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    // openbox looks for its configuration under the temporary folder rather than under the user's
    // own configuration folder.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.start(windowManager,
                          {QStringLiteral("--startup"), QStringLiteral("touch %1").arg(ready)});
    const QDeadlineTimer deadline(10000);
    // Polls every 20 ms for the marker file, for at most 10 s, and stops early if openbox exits.
    while (!QFile::exists(ready) && !deadline.hasExpired() && m_windowManager.state() != QProcess::NotRunning)
        QThread::msleep(20);
    // The loop also ends on timeout or exit, so the marker file is checked again to tell success
    // from failure.
    if (!QFile::exists(ready)) {
        m_whyNot = QStringLiteral("openbox did not start");
        return false;
    }

    // The environment is changed only here, after both processes are up, so a failed start leaves
    // it as it was.
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}
