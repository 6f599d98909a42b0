// The start screen's password check and the change into the full window.
#include "app/TForm1.h"

#include "app/Login.h"
#include "app/OperatorRole.h"
#include "app/ToolsMenu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ToolWindowFrame.h"
#include "platform/ui/WindowPlacement.h"
#include "state/ProgramState.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

void TForm1::BitBtn1Click()
{
    completeWindow(); // a password typed before the rest of the window was made
    switch (CheckPassword(Edit5->text(), m_state.AdminPassword, m_state.UserPassword)) {
    case LoginRole::Administrator:
        OpenFullWindow();
        break;
    case LoginRole::User:
        OpenFullWindow();
        ApplyUserRole();
        break;
    case LoginRole::Refused:
        ShowMessage(QStringLiteral("Incorrect password."), QStringLiteral("Attention!"));
        break;
    }
}

void TForm1::Edit5KeyPress() {}

void TForm1::OpenFullWindow()
{
    Edit5->hide();
    BitBtn1->hide();
    placeOuter(this, QRect(234, 100, 693, 570));
    MainMenu1->show();
    for (QMenu *topLevel : {Edycja1, Port1, Pomoc1, tools->menu()})
        topLevel->menuAction()->setVisible(true);
    Image1->hide();
    Image1->clear(); // the start picture is not shown again
    Bevel1->show();
    Zakladka->show();
    Status->show();
    m_fullWindow = true;
    ToolWindowFrame::nameInnerParts(this); // the pages' scroll bars and fields, for a screen reader
    repaint();
    TellUnfinishedCards();
}

void TForm1::ApplyUserRole()
{
    m_userRole = true;
    ApplyUserRestrictions(this);
}
