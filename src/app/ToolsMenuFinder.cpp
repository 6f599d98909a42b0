// "Tools" > "Find user..." (Ctrl+F): a window of its own over the users table; the user chosen there
// becomes current on the Users page, as a click in the grid would make it.
#include "app/ToolsMenu.h"

#include "app/TForm1.h"
#include "overview/FindUserWindow.h"
#include "platform/ui/HandlerGuard.h"

#include <QAction>

void ToolsMenu::addFinderTools()
{
    FindUser = addWindowItem(
        QStringLiteral("&Find user..."), QStringLiteral("FindUser"),
        QStringLiteral("Find a user by surname, name, group or number"), QStringLiteral("FindUserWindow"),
        [this] {
            auto *window = new FindUserWindow(*m_form.Table1, &m_form);
            connect(window, &FindUserWindow::userChosen, this, guarded([this, window](qint64 number) {
                        if (!m_form.MakeUserCurrent(number))
                            window->reload(); // the user is gone: the list shows the table as it is
                    }));
            return window;
        });
    FindUser->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    FindUser->setShortcutContext(Qt::WindowShortcut);
}
