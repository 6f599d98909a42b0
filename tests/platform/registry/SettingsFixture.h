#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// A temporary XDG_CONFIG_HOME for one test, so that no test ever touches the real user's settings.
// The previous value is restored when the fixture ends.
class TempConfigHome {
public:
    TempConfigHome()
        : m_hadPrevious(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), m_previous(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    }
    ~TempConfigHome()
    {
        if (m_hadPrevious)
            qputenv("XDG_CONFIG_HOME", m_previous);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    TempConfigHome(const TempConfigHome &) = delete;
    TempConfigHome &operator=(const TempConfigHome &) = delete;

    QString path() const { return m_dir.path(); }
    QString settingsFolder() const { return QDir(m_dir.path()).filePath(QStringLiteral("dorvane")); }
    QString settingsFile() const
    {
        return QDir(settingsFolder()).filePath(QStringLiteral("SoftwareRegQ5.reg"));
    }

    // Writes the settings file as given (the key then exists).
    void writeSettingsFile(const QByteArray &content) const
    {
        QDir().mkpath(settingsFolder());
        QFile file(settingsFile());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
    }
    QByteArray settingsFileContent() const
    {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A key file with the section header followed by the given value lines.
    static QByteArray keyFile(const QByteArray &valueLines)
    {
        return "REGEDIT4\n\n[HKEY_CURRENT_USER\\SoftwareRegQ5]\n" + valueLines + "\n";
    }

private:
    QTemporaryDir m_dir;
    bool m_hadPrevious;
    QByteArray m_previous;
};
