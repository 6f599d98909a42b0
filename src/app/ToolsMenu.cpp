// The "Tools" menu before "Help": the capabilities beyond the card work, each in a window of its own.
// The start screen hides the menu with the other three; the full window shows it in both roles.
#include "app/ToolsMenu.h"

#include "app/TForm1.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

ToolsMenu::ToolsMenu(TForm1 &form, ProgramState &state, SettingsStore &settings)
    : QObject(&form), m_form(form), m_state(state), m_settings(settings)
{
    setObjectName(QStringLiteral("ToolsMenu"));
    m_menu = new QMenu(QStringLiteral("&Tools"), form.MainMenu1);
    m_menu->setObjectName(QStringLiteral("Tools"));
    m_menu->menuAction()->setObjectName(QStringLiteral("Tools"));
    m_menu->setToolTipsVisible(true);
    // Help stays the last menu, as in every desktop program.
    form.MainMenu1->insertMenu(form.Pomoc1->menuAction(), m_menu);

    addRegisterTools();
    addStaleTools();
    m_menu->addSeparator();
    addFinderTools();
    m_menu->addSeparator();
    addExchangeTools();
    m_menu->addSeparator();
    addBackupTools();
    m_menu->addSeparator();
    addOverviewTools();
}

ToolsMenu::~ToolsMenu() = default;

QAction *ToolsMenu::addWindowItem(const QString &caption, const QString &objectName, const QString &toolTip,
                                  const QString &windowName, std::function<QWidget *()> make,
                                  std::function<void(QWidget *)> beforeShow)
{
    QAction *item = m_menu->addAction(caption);
    item->setObjectName(objectName);
    item->setToolTip(toolTip);
    connect(item, &QAction::triggered, this,
            guarded([this, windowName, make = std::move(make), beforeShow = std::move(beforeShow)] {
                QPointer<QWidget> &window = m_windows[windowName];
                if (!window) {
                    window = make();
                    window->setObjectName(windowName);
                }
                if (beforeShow)
                    beforeShow(window);
                showOwnWindow(window);
            }));
    return item;
}
