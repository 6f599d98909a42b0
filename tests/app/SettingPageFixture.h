#pragma once

#include "app/SettingPage.h"
#include "platform/registry/RegFileSettingsStore.h"
#include "state/ProgramState.h"
#include "state/SettingsDefaults.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <sys/stat.h>

// The Setting page over a real settings key in a temporary folder, as start-up leaves it: the key
// holds the first run's values, the system code edit shows the stored code, and the Readers page's
// "Old code" edit stands beside it.
struct SettingPageFixture {
    QTemporaryDir folder;
    RegFileSettingsStore store{folder.path()};
    ProgramState state;
    QLineEdit oldCode; // the Readers page's Edit2
    SettingPage page{state, store};

    explicit SettingPageFixture(int32_t systemCode = 7)
    {
        {
            OpenSettingsKey key(store, settings::KeyName, true);
            settings::writeFirstRunValues(store);
            store.writeString(settings::SystemCode, QString::number(systemCode));
        }
        state.SystemCode = systemCode;
        state.AdminPassword = settings::DefaultAdminPassword;
        state.UserPassword = settings::DefaultUserPassword;
        page.Edit1->setText(QString::number(systemCode));
        oldCode.setText(QStringLiteral("1"));
        page.setOldCodeEdit(&oldCode);
    }

    QString settingsFile() const { return store.filePath(settings::KeyName); }

    // A value as a fresh store reads it from the file, as the next start of the program would.
    QString stored(const QString &name) const
    {
        RegFileSettingsStore reader(folder.path());
        OpenSettingsKey key(reader, settings::KeyName, false);
        return key.opened() ? reader.readString(name) : QStringLiteral("<no key>");
    }

    QByteArray fileContent() const
    {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    unsigned fileMode() const
    {
        struct stat info {};
        return ::stat(QFile::encodeName(settingsFile()).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }
};
