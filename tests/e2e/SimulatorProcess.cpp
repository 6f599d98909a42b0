/*
 * Runs the simulator as a child process and talks to it line by line. The first line it prints is
 * taken as its device path, and each command sent gets one reply line. Its log is written to
 * sim.log in a private temporary folder, and logLines and loggedFrames read that log back.
 */
#include "SimulatorProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

SimulatorProcess::SimulatorProcess(const QStringList &extraArguments)
{
    const QString program =
        QDir(QStringLiteral(DORVANE_BIN_DIR)).filePath(QStringLiteral("dorvane-programmer-sim"));
    // stderr goes to the test's own stderr, so only replies are read from stdout.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, QStringList{QStringLiteral("--log"), logPath()} + extraArguments);
    // If the process fails to start or prints no line within 5 s, m_devicePath stays empty and
    // isRunning() is false.
    if (m_process.waitForStarted(5000))
        m_devicePath = readLine(5000);
}

SimulatorProcess::~SimulatorProcess()
{
    if (m_process.state() == QProcess::Running) {
        m_process.write("quit\n");
        // The process gets 2 s to honour "quit" before it is killed.
        if (!m_process.waitForFinished(2000))
            kill();
    }
}

QString SimulatorProcess::command(const QString &line)
{
    m_process.write(line.toUtf8() + '\n');
    return readLine(5000);
}

void SimulatorProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString SimulatorProcess::readLine(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // One timeout covers all the waits together: with 5000 ms, a partial read after 3000 ms leaves
    // only 2000 ms for the rest of the line.
    while (!m_process.canReadLine()) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !m_process.waitForReadyRead(static_cast<int>(left)))
            return {};
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

QStringList SimulatorProcess::logLines() const
{
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QList<SimulatorProcess::LoggedFrame> SimulatorProcess::loggedFrames() const
{
    // A frame line is a decimal time followed by space-separated uppercase hex bytes, so "120 0A
    // FF" gives ms 120 and bytes 0x0A 0xFF. Any other line is skipped.
    static const QRegularExpression frameLine(QStringLiteral("^(\\d+)((?: [0-9A-F]{2})+)$"));
    QList<LoggedFrame> frames;
    for (const QString &line : logLines()) {
        const QRegularExpressionMatch match = frameLine.match(line);
        if (match.hasMatch())
            frames.append(
                {match.captured(1).toLongLong(), QByteArray::fromHex(match.captured(2).toLatin1())});
    }
    return frames;
}
