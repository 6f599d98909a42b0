/*
 * Drives the whole program the way an operator would. The constructor points XDG_CONFIG_HOME at a
 * temporary folder holding a settings file whose COM1 is the simulator's device, prepares the
 * working directory, then builds the four windows and shows the first. Each helper switches
 * TForm1's tab with showPage, then clicks or types into that page's controls through QTest, so
 * every action goes through the same event handling as a user's. Message boxes are collected by
 * the MessageRecorder member, and takeMessages hands each one out once.
 */
#include "ProgramUnderTest.h"

#include "app/SettingPage.h"
#include "app/TForm1.h"
#include "app/ToolsMenu.h"
#include "app/TForm2.h"
#include "card/TForm3.h"
#include "card/TForm4.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DBCheckBox.h"
#include "platform/dbcontrols/DBEdit.h"
#include "platform/dbcontrols/DBGrid.h"
#include "platform/registry/RegFileSettingsStore.h"
#include "records/GroupsPage.h"
#include "records/ReadersPage.h"
#include "records/TableSchemas.h"
#include "records/UsersPage.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {
// Clicks the centre of the row's first cell in the grid's viewport, then processes events so the
// selection has moved before the next step.
void clickRow(DBGrid *grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
}
} // namespace

ProgramUnderTest::ProgramUnderTest(const std::function<void(const QString &folder)> &prepareFolder)
    : m_hadConfigHome(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
      m_previousConfigHome(qgetenv("XDG_CONFIG_HOME"))
{
    // Without a running simulator there is no device for COM1, so construction stops here; m_form1
    // stays null and started() reports false.
    if (!sim.isRunning())
        return;
    // The previous value is saved in the initializer list so the destructor can restore it, or
    // unset the variable if it was not set.
    qputenv("XDG_CONFIG_HOME", m_configHome.path().toLocal8Bit());
    const QString folder = QDir(m_configHome.path()).filePath(QStringLiteral("dorvane"));
    QDir().mkpath(folder);
    QFile key(QDir(folder).filePath(QStringLiteral("SoftwareRegQ5.reg")));
    // If the settings file cannot be written, no windows are created and started() stays false.
    if (!key.open(QIODevice::WriteOnly))
        return;
    key.write("REGEDIT4\n\n[HKEY_CURRENT_USER\\SoftwareRegQ5]\n\"Port\"=dword:00000001\n\"sys_nr\"=\"1\"\n"
              "\"sys_nr2\"=\"1\"\n\"admin\"=\"A\"\n\"admin2\"=\"U\"\n\"COM1\"=\"" +
              sim.devicePath().toLocal8Bit() + "\"\n");
    key.close();
    // A given preparer fully replaces the empty tables. It runs before TForm1 is built, so the
    // program opens whatever files it wrote.
    if (prepareFolder)
        prepareFolder(m_workingDirectory.path());
    else
        schemas::createProgramTables(m_workingDirectory.path());

    // As the program entry does it.
    m_store = std::make_unique<RegFileSettingsStore>(RegFileSettingsStore::defaultFolder());
    m_form1 = std::make_unique<TForm1>(state, *m_store, m_workingDirectory.path());
    m_form2 = std::make_unique<TForm2>();
    m_form3 = std::make_unique<TForm3>();
    m_form4 = std::make_unique<TForm4>();
    m_form1->attachWindows(m_form2.get(), m_form3.get(), m_form4.get());
    m_form1->show();
}

ProgramUnderTest::~ProgramUnderTest()
{
    if (m_hadConfigHome)
        qputenv("XDG_CONFIG_HOME", m_previousConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

void ProgramUnderTest::showPage(int index)
{
    // processEvents lets the tab change's handlers run before the helpers touch that page's
    // controls.
    m_form1->Zakladka->setCurrentIndex(index);
    QCoreApplication::processEvents();
}

void ProgramUnderTest::click(QAbstractButton *button)
{
    // Check boxes and radio buttons answer a click on their mark.
    const QPoint at =
        qobject_cast<QPushButton *>(button) ? button->rect().center() : QPoint(6, button->height() / 2);
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

void ProgramUnderTest::logInAndConnect(const QString &password)
{
    // Gives up silently if the window is never exposed, so the caller must check the outcome, for
    // instance through state.Connected.
    if (!QTest::qWaitForWindowExposed(m_form1.get()))
        return;
    QTest::keyClicks(m_form1->Edit5, password);
    QTest::keyClick(m_form1->Edit5, Qt::Key_Return);
    m_form1->COM11->trigger();
}

void ProgramUnderTest::writeSystemCode(const QString &code)
{
    showPage(3);
    SettingPage &page = *m_form1->settingPage;
    // selectAll makes the typed code replace the field's current text instead of being added to
    // it.
    page.Edit1->selectAll();
    QTest::keyClicks(page.Edit1, code);
    click(page.Button5);
}

void ProgramUnderTest::addReadersUpTo(int highest)
{
    showPage(2);
    ReadersPage &page = *m_form1->readersPage;
    click(page.SpeedButton1);
    // The loop runs while recordCount() is below highest, so it relies on each Button6 click
    // adding a record. With one record and highest 4, Button6 is clicked three times. If the table
    // already holds enough records, nothing is added.
    while (m_form1->Table2->recordCount() < highest)
        click(page.Button6);
    click(page.SpeedButton2);
}

void ProgramUnderTest::selectReader(int number)
{
    showPage(2);
    // Reader number 1 is row 0.
    clickRow(m_form1->readersPage->DBGrid3, number - 1); // added in number order
}

void ProgramUnderTest::saveReaderCard(QAbstractButton *mode, bool clearLostCards)
{
    showPage(2);
    ReadersPage &page = *m_form1->readersPage;
    click(mode);
    // The box is clicked only when its state differs, so it ends in the requested state whatever
    // it was before.
    if (page.CheckBox1->isChecked() != clearLostCards)
        click(page.CheckBox1);
    click(page.Button12);
}

void ProgramUnderTest::addGroupWithRights(const QList<int> &readers)
{
    showPage(1);
    GroupsPage &page = *m_form1->groupsPage;
    click(page.SpeedButton5);
    click(page.Button1);
    // Each listed reader gets one click on its box, so a reader listed twice gets two.
    for (int reader : readers)
        click(page.box(reader));
    click(page.SpeedButton6);
}

void ProgramUnderTest::toggleGroupRight(int reader)
{
    showPage(1);
    GroupsPage &page = *m_form1->groupsPage;
    click(page.SpeedButton5);
    click(page.box(reader));
    click(page.SpeedButton6);
}

void ProgramUnderTest::addUser(const QString &surname)
{
    showPage(0);
    UsersPage &page = *m_form1->usersPage;
    click(page.SpeedButton4);
    click(page.Button9);
    QTest::keyClicks(page.DBEdit8, surname);
    click(page.SpeedButton3);
}

void ProgramUnderTest::selectUserRow(int row)
{
    showPage(0);
    clickRow(m_form1->usersPage->DBGrid1, row);
}

void ProgramUnderTest::program(bool duplicate)
{
    showPage(0);
    UsersPage &page = *m_form1->usersPage;
    // Clicked only when its state differs from the requested one, as with the card-clearing box on
    // the readers page.
    if (page.CBox2->isChecked() != duplicate)
        click(page.CBox2);
    click(page.Button4);
}

void ProgramUnderTest::withdraw()
{
    showPage(0);
    click(m_form1->usersPage->Button3);
}

bool ProgramUnderTest::read()
{
    showPage(0);
    // Returns false if the timer is still active or the progress window is still visible after
    // 5000 ms.
    click(m_form1->usersPage->Button2);
    // The third tick of Timer1 ends the read and hides the progress window.
    return QTest::qWaitFor([this] { return !m_form1->Timer1->isActive() && !m_form3->isVisible(); }, 5000);
}

CardRegisterWindow *ProgramUnderTest::openCardRegister()
{
    // Events are processed after triggering so the window exists before the tools menu is asked
    // for it.
    m_form1->tools->CardRegister1->trigger();
    QCoreApplication::processEvents();
    return m_form1->tools->cardRegisterWindow();
}

QStringList ProgramUnderTest::takeMessages()
{
    QStringList texts;
    // Starting at m_messagesTaken means each box appears in exactly one call, formatted as
    // "caption: text".
    for (qsizetype i = m_messagesTaken; i < m_boxes.boxes.size(); ++i)
        texts << m_boxes.boxes[i].caption + QStringLiteral(": ") + m_boxes.boxes[i].text;
    m_messagesTaken = m_boxes.boxes.size();
    return texts;
}
