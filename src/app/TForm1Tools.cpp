// The "Tools" menu after "Help": the capabilities beyond the card work, each in a window of its own.
// The start screen hides the menu with the other three; the full window shows it in both roles.
#include "app/TForm1.h"

#include "platform/dbase/Table.h"
#include "records/UsersPage.h"

#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

void TForm1::createToolsMenu()
{
    Tools = MainMenu1->addMenu(QStringLiteral("Tools"));
    Tools->setObjectName(QStringLiteral("Tools"));
    Tools->menuAction()->setObjectName(QStringLiteral("Tools"));
    Tools->setToolTipsVisible(true);

    addRegisterTools();
    addStaleTools();
    Tools->addSeparator();
    addFinderTools();
    Tools->addSeparator();
    addExchangeTools();
    Tools->addSeparator();
    addBackupTools();
    Tools->addSeparator();
    addOverviewTools();
}

bool TForm1::MakeUserCurrent(qint64 number)
{
    if (!Table1->locate(QStringLiteral("NUMBER"), number))
        return false;
    Zakladka->setCurrentWidget(usersPage);
    return true;
}
