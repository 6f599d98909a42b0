// "Tools" > "Card register..." (the window of every card written) and "Verify cards after writing",
// for both roles.
#include "app/TForm1.h"

#include "app/VerifySetting.h"
#include "exchange/CardRegisterCsv.h"
#include "platform/dbase/Table.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"
#include "register/CardRegisterWindow.h"
#include "state/ProgramState.h"

#include <QAction>
#include <QMenu>

namespace {

// The INDEX of the user with this NUMBER, looked up without moving the users table's cursor.
std::optional<int> indexOfUser(const Table &users, qint64 number)
{
    // fieldPosition answers 0 for a field the table lacks, so if either field is missing the
    // lookup returns nothing rather than reading another column.
    const int numberField = users.fieldPosition(QStringLiteral("NUMBER"));
    const int indexField = users.fieldPosition(QStringLiteral("INDEX"));
    if (numberField == 0 || indexField == 0)
        return std::nullopt;
    // Record numbers run from 1 to recordCount and each record is read by number; the first match
    // wins, so with two users of NUMBER 7 the lower record's INDEX is returned.
    for (int recNo = 1; recNo <= users.recordCount(); ++recNo) {
        if (users.storedValueAt(recNo, numberField).toLongLong() == number)
            return users.storedValueAt(recNo, indexField).toInt();
    }
    // An empty table, where recordCount is 0, ends here as well as a number no record holds.
    return std::nullopt;
}

} // namespace

// The register item goes in first and the verify item right after it, so both sit together at the
// top of the Tools group.
void TForm1::addRegisterTools()
{
    CardRegister1 = Tools->addAction(QStringLiteral("Card register..."));
    CardRegister1->setObjectName(QStringLiteral("CardRegister1"));
    CardRegister1->setToolTip(
        QStringLiteral("Every card the program wrote, and the cards of a user still out there"));
    connect(CardRegister1, &QAction::triggered, this, guarded([this] { CardRegister1Click(); }));
    addVerifyCardsItem();
}

// The window is made once and kept in cardRegisterWindow, so its hooks and its userChosen
// connection are set up only on the first click.
void TForm1::CardRegister1Click()
{
    if (!cardRegisterWindow) {
        cardRegisterWindow = new CardRegisterWindow(workingDirectory(), this);
        // The lambda reads Table1 each time it is called, so users added or renumbered after the
        // window was made are found.
        cardRegisterWindow->userIndex = [this](qint64 number) { return indexOfUser(*Table1, number); };
        cardRegisterWindow->exportHeader = exchange::cardCsvHeader();
        cardRegisterWindow->exportRow = exchange::cardCsvRow;
        connect(
            cardRegisterWindow, &CardRegisterWindow::userChosen, this, guarded([this](qint64 number) {
                // MakeUserCurrent fails only when no users record has this NUMBER; the user is
                // then told instead of the Users page moving.
                if (!MakeUserCurrent(number))
                    ShowMessage(
                        QStringLiteral("No user has this card's number: the user was removed or renumbered."),
                        QStringLiteral("Card register"));
            }));
    }
    // Every opening, the first included, reads the register again before showing it.
    cardRegisterWindow->reload();
    showOwnWindow(cardRegisterWindow);
}

// A hidden or not yet made window is skipped: CardRegister1Click reloads it on its next opening
// anyway.
void TForm1::reloadCardRegisterWindow()
{
    if (cardRegisterWindow && cardRegisterWindow->isVisible())
        cardRegisterWindow->reload();
}

void TForm1::addVerifyCardsItem()
{
    QAction *verify = Tools->addAction(QStringLiteral("Verify cards after writing"));
    verify->setObjectName(QStringLiteral("VerifyCards1"));
    verify->setCheckable(true);
    verify->setToolTip(QStringLiteral("Read each card back after writing it and tell a card that did not "
                                      "take the data"));
    // The tick follows the value loaded at start-up and every change since.
    connect(Tools, &QMenu::aboutToShow, verify, [this, verify] { verify->setChecked(m_state.VerifyCards); });
    // The new tick state arrives as checked; the setting is saved first and m_state changes only
    // after the save succeeds.
    connect(verify, &QAction::triggered, this, guarded([this, verify](bool checked) {
                try {
                    SaveVerifySetting(m_settings, checked);
                } catch (...) {
                    // The exception goes on to the guarded wrapper after the tick is put back.
                    verify->setChecked(m_state.VerifyCards); // the value stays as it was stored
                    throw;
                }
                // Set last, so after a failed save m_state still holds the stored value and the
                // aboutToShow tick keeps agreeing with it.
                m_state.VerifyCards = checked;
            }));
}
