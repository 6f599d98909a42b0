// The card register's items of the "Tools" menu.
#include "app/TForm1.h"

#include "app/VerifySetting.h"
#include "platform/ui/HandlerGuard.h"
#include "state/ProgramState.h"

#include <QAction>
#include <QMenu>

void TForm1::addRegisterTools()
{
    addVerifyCardsItem();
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
