// "Tools" > "Rights overview...": the groups against the readers in a window of its own, which
// reads the three tables and prints with the installation's system code.
#include "app/TForm1.h"

#include "overview/RightsOverviewWindow.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/WindowPlacement.h"
#include "stale/RegisterCards.h"
#include "state/ProgramState.h"

#include <QAction>
#include <QMenu>

void TForm1::addOverviewTools()
{
    QAction *overview = Tools->addAction(QStringLiteral("Rights overview..."));
    overview->setObjectName(QStringLiteral("RightsOverview"));
    overview->setToolTip(QStringLiteral("Which groups may pass which readers, and who may pass where"));
    connect(overview, &QAction::triggered, this, guarded([this] {
                auto *window = findChild<RightsOverviewWindow *>(QStringLiteral("RightsOverviewWindow"));
                if (!window) {
                    window = new RightsOverviewWindow(*Table3, *Table1, *Table2, this);
                    window->cardsOutThere = [this](const RightsOverview &now) {
                        return stale::deniedByCardsOutThere(now, workingDirectory(), m_state.SystemCode);
                    };
                }
                window->setSystemCode(m_state.SystemCode);
                if (window->isVisible())
                    window->reload();
                showOwnWindow(window);
            }));
}
