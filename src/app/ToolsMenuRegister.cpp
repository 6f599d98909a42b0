// "Tools" > "Card register..." (the window of every card written) and "Verify cards after writing",
// for both roles.
#include "app/ToolsMenu.h"

#include "app/TForm1.h"
#include "app/VerifySetting.h"
#include "exchange/CardRegisterCsv.h"
#include "platform/dbase/Table.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageBox.h"
#include "register/CardRegisterWindow.h"
#include "state/ProgramState.h"

#include <QAction>
#include <QMenu>

namespace {

// The INDEX of the user with this NUMBER, looked up without moving the users table's cursor.
std::optional<int> indexOfUser(const Table &users, qint64 number)
{
    // Field positions count from 1 here; a position of 0 is taken to mean the table has no such
    // field, and then no INDEX can be given.
    const int numberField = users.fieldPosition(QStringLiteral("NUMBER"));
    const int indexField = users.fieldPosition(QStringLiteral("INDEX"));
    if (numberField == 0 || indexField == 0)
        return std::nullopt;
    // Records are read by stored value rather than by moving the cursor, so the Users page's
    // current record stays put; the first record whose NUMBER matches gives the INDEX, so of two
    // users with one NUMBER the lower record wins.
    for (int recNo = 1; recNo <= users.recordCount(); ++recNo) {
        if (users.storedValueAt(recNo, numberField).toLongLong() == number)
            return users.storedValueAt(recNo, indexField).toInt();
    }
    return std::nullopt;
}

} // namespace

void ToolsMenu::addRegisterTools()
{
    CardRegister1 = addWindowItem(
        QStringLiteral("&Card register..."), QStringLiteral("CardRegister1"),
        QStringLiteral("Every card the program wrote, and the cards of a user still out there"),
        QStringLiteral("CardRegisterWindow"),
        [this] {
            auto *window = new CardRegisterWindow(m_form.workingDirectory(), &m_form);
            // Each call scans the users table as it stands at that moment, so a user added after
            // the window opened is found.
            window->userIndex = [this](qint64 number) { return indexOfUser(*m_form.Table1, number); };
            window->exportHeader = exchange::cardCsvHeader();
            window->exportRow = exchange::cardCsvRow;
            connect(window, &CardRegisterWindow::userChosen, this, guarded([this](qint64 number) {
                        // MakeUserCurrent gives false when no record carries the number; then only
                        // the message is shown and the register window is left as it is.
                        if (!m_form.MakeUserCurrent(number))
                            ShowMessage(QStringLiteral("No user has this card's number: the user was "
                                                       "removed or renumbered."),
                                        QStringLiteral("Card register"));
                    }));
            return window;
        },
        [](QWidget *window) { static_cast<CardRegisterWindow *>(window)->reload(); });
    addVerifyCardsItem();
}

CardRegisterWindow *ToolsMenu::cardRegisterWindow() const
{
    // The result may be null, as reloadCardRegisterWindow allows; the cast holds because this file
    // registers the name only for a CardRegisterWindow.
    return static_cast<CardRegisterWindow *>(window(QStringLiteral("CardRegisterWindow")));
}

void ToolsMenu::reloadCardRegisterWindow()
{
    CardRegisterWindow *window = cardRegisterWindow();
    if (window && window->isVisible())
        window->reload();
}

void ToolsMenu::addVerifyCardsItem()
{
    QAction *verify = m_menu->addAction(QStringLiteral("&Verify cards after writing"));
    verify->setObjectName(QStringLiteral("VerifyCards1"));
    verify->setCheckable(true);
    verify->setToolTip(QStringLiteral("Read each card back after writing it and tell a card that did not "
                                      "take the data"));
    // The tick follows the value loaded at start-up and every change since.
    connect(m_menu, &QMenu::aboutToShow, verify, [this, verify] { verify->setChecked(m_state.VerifyCards); });
    // The setting is written before m_state changes, so a failed write leaves m_state at the
    // stored value and resets the tick to it; the rethrow passes the failure on to guarded.
    connect(verify, &QAction::triggered, this, guarded([this, verify](bool checked) {
                try {
                    SaveVerifySetting(m_settings, checked);
                } catch (...) {
                    verify->setChecked(m_state.VerifyCards); // the value stays as it was stored
                    throw;
                }
                m_state.VerifyCards = checked;
            }));
}
