// "Tools" > "Cards to rewrite...": the cards out there whose rights differ from the tables, and the
// cards of people who are gone, for both roles. "Write card" there writes through "Program" itself.
#include "app/ToolsMenu.h"

#include "app/TForm1.h"
#include "platform/dbase/Table.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageBox.h"
#include "stale/StaleCardsWindow.h"
#include "state/ProgramState.h"

namespace {

const QString NoSuchUser =
    QStringLiteral("No user has this card's number: the user was removed or renumbered.");

} // namespace

void ToolsMenu::addStaleTools()
{
    addWindowItem(
        QStringLiteral("Cards to re&write..."), QStringLiteral("CardsToRewrite"),
        QStringLiteral(
            "Cards out there whose rights differ from the tables, and cards of people who are gone"),
        QStringLiteral("StaleCardsWindow"),
        [this] {
            auto *window = new StaleCardsWindow(*m_form.Table3, *m_form.Table1, *m_form.Table2,
                                                m_form.workingDirectory(), &m_form);
            connect(window, &StaleCardsWindow::writeCardRequested, this,
                    guarded([this, window](qint64 number) {
                        // The holder becomes the current user and "Program" writes the card: the
                        // same frames, duplicate rule, verification and record.
                        if (m_form.MakeUserCurrent(number))
                            m_form.ProgramCurrentUser();
                        else
                            ShowMessage(NoSuchUser, QStringLiteral("Cards to rewrite"));
                        window->reload();
                    }));
            connect(window, &StaleCardsWindow::userChosen, this, guarded([this](qint64 number) {
                        if (!m_form.MakeUserCurrent(number))
                            ShowMessage(NoSuchUser, QStringLiteral("Cards to rewrite"));
                    }));
            return window;
        },
        [this](QWidget *shown) {
            auto *window = static_cast<StaleCardsWindow *>(shown);
            window->setSystemCode(m_state.SystemCode);
            if (window->isVisible())
                window->reload();
        });
}
