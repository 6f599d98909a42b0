// Creation of the main window: its tables, the create event and the port setting.
#include "app/TForm1.h"

#include "app/PortSetting.h"
#include "app/StartupSettings.h"
#include "link/ProgrammerLink.h"
#include "platform/dbase/Table.h"
#include "platform/serial/SerialComponent.h"
#include "platform/ui/HandlerGuard.h"
#include "records/TableSchemas.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QList>
#include <QPair>

void TForm1::openTables(const QString &workingDirectory)
{
    const QDir folder(workingDirectory);
    const schemas::TableSchema users = schemas::users();
    const schemas::TableSchema readers = schemas::readers();
    const schemas::TableSchema groups = schemas::groups();
    Table1 = new Table(folder.filePath(users.fileName), this);
    Table2 = new Table(folder.filePath(readers.fileName), this);
    Table3 = new Table(folder.filePath(groups.fileName), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table2->setObjectName(QStringLiteral("Table2"));
    Table3->setObjectName(QStringLiteral("Table3"));
    const QList<QPair<Table *, schemas::TableSchema>> tables = {
        {Table1, users}, {Table2, readers}, {Table3, groups}};
    for (const auto &[table, schema] : tables)
        table->open();
    // The pages' controls are bound to their fields next: a field they lack stops the start as a
    // missing table does, with the table layer's error.
    for (const auto &[table, schema] : tables) {
        for (const QString &field : schemas::boundFields(schema)) {
            if (table->fieldPosition(field) == 0)
                table->fieldByName(field); // throws "<table>: Field '<name>' not found."
        }
    }
}

void TForm1::FormCreate()
{
    const QList<QAction *> portItems = {COM12, COM22, COM21, COM41};
    LoadStartupSettings(
        m_state, m_settings,
        {[this] { return Edit1->text(); }, [this](const QString &text) { Edit1->setText(text); },
         [this](const QString &text) { Edit2->setText(text); },
         [this, portItems](const ComDevices &devices) {
             rs->setDevicePaths(devices.paths);
             for (int port = 1; port <= 4; ++port)
                 portItems[port - 1]->setToolTip(devices.path(port));
         },
         [this](int comPort) { m_link->SelectComPort(comPort); }, [this] { FillReaderHints(); }});
}

void TForm1::SavePortSetting()
{
    ::SavePortSetting(m_state, m_settings);
}
