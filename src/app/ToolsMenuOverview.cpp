// "Tools" > "Rights overview...": the groups against the readers in a window of its own, which
// reads the three tables and prints with the installation's system code.
#include "app/ToolsMenu.h"

#include "app/TForm1.h"
#include "overview/RightsOverviewWindow.h"
#include "stale/RegisterCards.h"
#include "state/ProgramState.h"

void ToolsMenu::addOverviewTools()
{
    addWindowItem(
        QStringLiteral("&Rights overview..."), QStringLiteral("RightsOverview"),
        QStringLiteral("Which groups may pass which readers, and who may pass where"),
        QStringLiteral("RightsOverviewWindow"),
        [this] {
            auto *window = new RightsOverviewWindow(*m_form.Table3, *m_form.Table1, *m_form.Table2, &m_form);
            window->cardsOutThere = [this](const RightsOverview &now) {
                return stale::deniedByCardsOutThere(now, m_form.workingDirectory(), m_state.SystemCode);
            };
            return window;
        },
        [this](QWidget *shown) {
            auto *window = static_cast<RightsOverviewWindow *>(shown);
            window->setSystemCode(m_state.SystemCode);
            if (window->isVisible())
                window->reload();
        });
}
