#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// dorvane-programmer-sim as a child process: its pseudo-terminal, its commands and its log.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const QStringList &extraArguments = {});
    ~SimulatorProcess();

    bool isRunning() const { return m_process.state() == QProcess::Running && !m_devicePath.isEmpty(); }
    QString devicePath() const { return m_devicePath; }
    QString logPath() const { return m_dir.filePath(QStringLiteral("sim.log")); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Sends one command line and returns the simulator's acknowledging line.
    QString command(const QString &line);
    void kill();

    struct LoggedFrame {
        qint64 ms = 0;
        QByteArray bytes;
    };
    // Frames received so far, in order (rejections and refusals left out).
    QList<LoggedFrame> loggedFrames() const;
    QStringList logLines() const;

private:
    QString readLine(int timeoutMs);

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_devicePath;
};
