// "Tools" > "Cards to rewrite...": the cards out there whose rights differ from the tables, and the
// cards of people who are gone, for both roles. "Write card" there writes through "Program" itself.
#include "app/TForm1.h"

#include "issuing/UserCardIssuer.h"
#include "platform/dbase/Table.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"
#include "stale/StaleCardsWindow.h"
#include "state/ProgramState.h"

#include <QAction>
#include <QMenu>

void TForm1::addStaleTools()
{
    QAction *item = Tools->addAction(QStringLiteral("Cards to rewrite..."));
    item->setObjectName(QStringLiteral("CardsToRewrite"));
    item->setToolTip(
        QStringLiteral("Cards out there whose rights differ from the tables, and cards of people "
                       "who are gone"));
    connect(
        item, &QAction::triggered, this, guarded([this] {
            auto *window = findChild<StaleCardsWindow *>(QStringLiteral("StaleCardsWindow"));
            if (!window) {
                window = new StaleCardsWindow(*Table3, *Table1, *Table2, workingDirectory(), this);
                connect(
                    window, &StaleCardsWindow::writeCardRequested, this,
                    guarded([this, window](qint64 number) {
                        // The holder becomes the current user and "Program" writes the card:
                        // the same frames, duplicate rule, verification and record.
                        if (Table1->locate(QStringLiteral("NUMBER"), number))
                            m_userCards->Button4Click();
                        else
                            ShowMessage(
                                QStringLiteral(
                                    "No user has this card's number: the user was removed or renumbered."),
                                QStringLiteral("Cards to rewrite"));
                        window->reload();
                    }));
                connect(
                    window, &StaleCardsWindow::userChosen, this, guarded([this](qint64 number) {
                        if (!MakeUserCurrent(number))
                            ShowMessage(
                                QStringLiteral(
                                    "No user has this card's number: the user was removed or renumbered."),
                                QStringLiteral("Cards to rewrite"));
                    }));
            }
            window->setSystemCode(m_state.SystemCode);
            if (window->isVisible())
                window->reload();
            showOwnWindow(window);
        }));
}
