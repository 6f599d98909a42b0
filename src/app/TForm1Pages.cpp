// The four pages of the notebook. They are made after the tables have opened and before the
// create event runs, so each page binds to its tables and the create event reaches the system code
// edit of the Setting page and the "Old code" edit of the Readers page; made StartScreenFirst, the
// Users, Groups and Readers pages come after the start screen's first paint.
#include "app/TForm1.h"

#include "app/SettingPage.h"
#include "issuing/NewUserNumberCheck.h"
#include "app/ToolsMenu.h"
#include "platform/dbcontrols/DataSource.h"
#include "records/GroupsPage.h"
#include "records/ReadersPage.h"
#include "records/UsersPage.h"
#include "state/ProgramState.h"

#include <QLineEdit>
#include <QTabWidget>

void TForm1::createPages()
{
    createSettingPage();
    createListPages();
}

// The Setting page goes first: the settings load fills its system code edit, and the "Old code"
// edit of the Readers page, made here too and placed on that page when it is made.
void TForm1::createSettingPage()
{
    settingPage = new SettingPage(m_state, m_settings);
    Zakladka->addTab(settingPage, QStringLiteral("Setting"));
    Edit1 = settingPage->Edit1;
    Edit2 = new QLineEdit(this);
    Edit2->hide();
    settingPage->setOldCodeEdit(Edit2);
}

void TForm1::createListPages()
{
    // One data source per table: the Users page's group selector lists the groups through the
    // Groups page's source.
    groupsPage = new GroupsPage(*Table3, *Table1, *Table2);
    usersPage = new UsersPage(*Table1, *groupsPage->DataSource3);
    readersPage = new ReadersPage(*Table2, Edit2);

    Zakladka->insertTab(0, usersPage, QStringLiteral("Users"));
    Zakladka->insertTab(1, groupsPage, QStringLiteral("Groups"));
    Zakladka->insertTab(2, readersPage, QStringLiteral("Readers"));
    Zakladka->setCurrentIndex(0);

    // The pages' data sources are the window's: the card information window shows the users
    // table through DataSource1.
    DataSource1 = usersPage->DataSource1;
    DataSource2 = readersPage->DataSource2;
    DataSource3 = groupsPage->DataSource3;

    readersPage->setFillReaderHints([this] { FillReaderHints(); });
    usersPage->numberCheck = [this] { return NewUserNumberCheck(); };
    connect(usersPage, &UsersPage::numbersReported, this, &TForm1::setStatusNotice);
    tools->addBackupHooks();
}

// The reader names as hints of the Groups page's 96 check boxes: the last step of the settings
// load, and again at each "Confirm" of the Readers page.
void TForm1::FillReaderHints()
{
    m_readerHintsDue = groupsPage == nullptr;
    if (groupsPage)
        groupsPage->FillReaderHints();
}

NumberCheck TForm1::NewUserNumberCheck() const
{
    return outstandingCardCheck(m_workingDirectory, m_state.SystemCode);
}
