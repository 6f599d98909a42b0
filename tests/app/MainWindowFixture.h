#pragma once

#include "app/TForm1.h"
#include "platform/registry/RegFileSettingsStore.h"
#include "platform/registry/SettingsFixture.h"
#include "records/TableSchemas.h"
#include "state/ProgramState.h"

#include <QTemporaryDir>
#include <memory>

// A main window over fresh empty tables in a temporary working directory and settings in a
// temporary XDG_CONFIG_HOME. Write the settings file (or leave it absent for a first run) before
// calling create().
struct MainWindowFixture {
    TempConfigHome home;
    QTemporaryDir tables;
    ProgramState state;
    RegFileSettingsStore store{RegFileSettingsStore::defaultFolder()};
    std::unique_ptr<TForm1> form;

    MainWindowFixture() { schemas::createProgramTables(tables.path()); }

    TForm1 &create(TForm1::Construction construction = TForm1::Construction::Whole)
    {
        form = std::make_unique<TForm1>(state, store, tables.path(), nullptr, construction);
        return *form;
    }
};
