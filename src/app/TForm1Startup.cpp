// Creation of the main window: its tables, the create event and the port setting.
#include "app/TForm1.h"

#include "app/HandlerGuard.h"
#include "app/PortSetting.h"
#include "app/StartupSettings.h"
#include "link/ProgrammerLink.h"
#include "link/SerialComponent.h"
#include "records/Table.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>

void TForm1::openTables(const QString &workingDirectory)
{
    const QDir folder(workingDirectory);
    Table1 = new Table(folder.filePath(QStringLiteral("osoby.dbf")), this);
    Table2 = new Table(folder.filePath(QStringLiteral("sprzet.dbf")), this);
    Table3 = new Table(folder.filePath(QStringLiteral("grupa.dbf")), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table2->setObjectName(QStringLiteral("Table2"));
    Table3->setObjectName(QStringLiteral("Table3"));
    for (Table *table : {Table1, Table2, Table3}) // users, readers, groups
        table->open();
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
