// "Tools" > "Find user...": a window of its own over the users table; the user chosen there becomes
// current on the Users page, as a click in the grid would make it.
#include "app/TForm1.h"

#include "overview/FindUserWindow.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QMenu>

void TForm1::addFinderTools()
{
    QAction *findUser = Tools->addAction(QStringLiteral("Find user..."));
    findUser->setObjectName(QStringLiteral("FindUser"));
    findUser->setToolTip(QStringLiteral("Find a user by surname, name, group or number"));
    connect(findUser, &QAction::triggered, this, guarded([this] {
                auto *window = findChild<FindUserWindow *>(QStringLiteral("FindUserWindow"));
                if (!window) {
                    window = new FindUserWindow(*Table1, this);
                    connect(window, &FindUserWindow::userChosen, this, guarded([this, window](qint64 number) {
                                if (!MakeUserCurrent(number))
                                    window->reload(); // the user is gone: the list shows the table as it is
                            }));
                }
                showOwnWindow(window);
            }));
}
