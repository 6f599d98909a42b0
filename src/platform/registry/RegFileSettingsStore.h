#pragma once

#include "platform/registry/RegFileFormat.h"
#include "platform/registry/SettingsStore.h"

#include <QByteArray>
#include <functional>
#include <optional>

// Replaces a settings file with new bytes; returns an empty text on success, else what failed (the
// file is then as it was). A replaceable function: tests inject failures.
using FileReplacer = std::function<QString(const QString &path, const QByteArray &data)>;
// The store's own: through the platform's one file writer, mode 0600.
QString replaceSettingsFile(const QString &path, const QByteArray &data);

// The settings store on Linux: each key is a REGEDIT4 text file <folder>/<key name>.reg holding
// one section [HKEY_CURRENT_USER\<key name>]. The key exists exactly when its file does. Opening
// reads and checks the whole file; every write replaces the file atomically with mode 0600 and
// keeps every other value (also of types this program does not use) as it was.
class RegFileSettingsStore : public SettingsStore {
public:
    explicit RegFileSettingsStore(const QString &folder, FileReplacer replaceFile = replaceSettingsFile);

    // $XDG_CONFIG_HOME/dorvane, or ~/.config/dorvane when the variable is unset, empty or not an
    // absolute path.
    static QString defaultFolder();

    QString folder() const { return m_folder; }
    QString filePath(const QString &keyName) const;
    QString keyLocation(const QString &keyName) const override;

    bool openKey(const QString &keyName, bool canCreate) override;
    void closeKey() override;
    bool hasOpenKey() const override { return m_key.has_value(); }
    bool valueExists(const QString &name) const override;
    int32_t readInteger(const QString &name) const override;
    QString readString(const QString &name) const override;
    void writeInteger(const QString &name, int32_t value) override;
    void writeString(const QString &name, const QString &value) override;

private:
    struct OpenKey {
        QString sectionPath;
        QString filePath;
        regfile::Document document;
    };

    regfile::Document readDocument(const QString &path) const;
    bool createKey(const QString &keyName, const QString &path);
    const regfile::Value *findValue(const QString &name) const;
    void writeValue(const regfile::Value &value);

    // Why no key is open, for the message of a write that finds none.
    struct NoKey {
        QString filePath;
        QString cause = QStringLiteral("the settings key is not open");
    };

    QString m_folder;
    FileReplacer m_replaceFile;
    std::optional<OpenKey> m_key;
    NoKey m_noKey;
};
