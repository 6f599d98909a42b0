/*
 * Builds the main window, opens its tables and links it to the serial programmer. Construction
 * runs in a fixed order: tables, controls, pages, serial component, link, handlers and Timer3, and
 * then the create event. A StartScreenFirst window has only its Setting page at first. Its first
 * paint posts completeWindow, which makes the other pages, fills reader hints that were held back,
 * and builds the card work once attachWindows has given it TForm3 and TForm4. Each event handler
 * is connected through guarded.
 */
#include "app/TForm1.h"

#include "app/TForm2.h"
#include "app/ToolsMenu.h"
#include "card/CardReader.h"
#include "card/CardWriter.h"
#include "issuing/IssueRecorder.h"
#include "issuing/ReaderCardIssuer.h"
#include "issuing/UserCardIssuer.h"
#include "issuing/WithdrawalIssuer.h"
#include "link/ProgrammerLink.h"
#include "platform/dbase/Table.h"
#include "platform/serial/SerialComponent.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/FontConfiguration.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/SessionBus.h"
#include "platform/ui/WindowPlacement.h"
#include "records/UsersPage.h"
#include "register/CardRegister.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

// Resources of a static library are registered by hand, outside any namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(dorvane);
}

TForm1::TForm1(ProgramState &state, SettingsStore &settings, const QString &workingDirectory, QWidget *parent,
               Construction construction)
    : QMainWindow(parent), m_state(state), m_settings(settings), m_workingDirectory(workingDirectory)
{
    // Registered before any control is made, so that the resources the controls load can be found.
    registerResources();
    // The tables first, while the font configuration may still be read and the message bus opened
    // aside; then the controls, whose first text waits for them.
    settleInterruptedRestore(workingDirectory);
    openTables(workingDirectory);
    waitForFontConfiguration();
    waitForSessionBus();
    createControls();
    // The Setting page is made in both cases because the settings load in FormCreate fills its
    // system code edit.
    if (construction == Construction::Whole)
        createPages();
    else
        createSettingPage();

    // The serial component must exist before the link, which keeps references to it and to Timer3.
    rs = new SerialComponent(this);
    rs->setObjectName(QStringLiteral("rs"));
    // The link reports back through these callbacks: status text, the trace (append and clear) and
    // saving the port setting.
    m_link =
        std::make_unique<ProgrammerLink>(m_state, *rs, *Timer3,
                                         LinkView{[this](const QString &text) { setStatusText(text); },
                                                  [this](const QString &text) { appendTrace(text); },
                                                  [this] { clearTrace(); }, [this] { SavePortSetting(); }});
    connectHandlers();
    Timer3->start();

    // The create event runs last, once the controls, the link and the handlers exist. The wrapped
    // handler is called at once rather than connected.
    guarded([this] { FormCreate(); })();
}

TForm1::~TForm1() = default;

void TForm1::attachWindows(TForm2 *form2, TForm3 *form3, TForm4 *form4)
{
    // The card work can be made only once, so a second hand-over after it exists fails the
    // assertion in debug builds.
    Q_ASSERT_X(!m_cardWriter, "TForm1::attachWindows", "the windows are handed over once");
    m_form2 = form2;
    m_form3 = form3;
    m_form4 = form4;
    // The card work needs the Users and Readers page controls. On an incomplete window it is left
    // to completeWindow.
    if (form3 && form4 && !m_cardWriter && isComplete())
        createCardWork(*form3, *form4);
}

void TForm1::completeWindow()
{
    // Once the users page exists a second call does nothing, so the posted completion and a later
    // call from "Confirm" do not clash.
    if (isComplete())
        return;
    createListPages();
    // Fills the hints the settings load could not place while the Groups page was missing.
    if (m_readerHintsDue)
        FillReaderHints();
    if (m_form3 && m_form4 && !m_cardWriter)
        createCardWork(*m_form3, *m_form4);
}

void TForm1::connectHandlers()
{
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
    // The start screen has no dialog around it, so Enter in the password box presses the default
    // button by this connection.
    connect(Edit5, &QLineEdit::returnPressed, this, guarded([this] { BitBtn1->click(); }));
    connect(Edit5, &QLineEdit::textEdited, this, guarded([this] { Edit5KeyPress(); }));

    connect(Uytkownicy1, &QAction::triggered, this, guarded([this] { Uytkownicy1Click(); }));
    connect(Grupy1, &QAction::triggered, this, guarded([this] { Grupy1Click(); }));
    connect(Czytniki1, &QAction::triggered, this, guarded([this] { Czytniki1Click(); }));

    connect(COM11, &QAction::triggered, this, guarded([this] { m_link->StartProgrammer(); }));
    connect(Rozcz1, &QAction::triggered, this, guarded([this] { m_link->StopProgrammer(); }));
    // Index port-1 picks the action, so port 3 selects COM21, whose caption is COM3.
    const QList<QAction *> ports = {COM12, COM22, COM21, COM41};
    for (int port = 1; port <= 4; ++port)
        connect(ports[port - 1], &QAction::triggered, this,
                guarded([this, port] { m_link->SelectPort(port); }));

    connect(Oprogramie1, &QAction::triggered, this, guarded([] { OpenHelpFile(); }));
    connect(Oprogramie2, &QAction::triggered, this, guarded([this] {
                // Until TForm2 has been handed over, "About program" does nothing.
                if (m_form2)
                    m_form2->ShowInFront();
            }));
}

void TForm1::FormActivate() {}

void TForm1::Uytkownicy1Click()
{
    Zakladka->setCurrentIndex(0);
}

void TForm1::Grupy1Click()
{
    Zakladka->setCurrentIndex(1);
}

void TForm1::Czytniki1Click()
{
    Zakladka->setCurrentIndex(2);
}

void TForm1::setStatusText(const QString &text)
{
    m_statusLabel->setText(text);
}

QString TForm1::statusText() const
{
    return m_statusLabel->text();
}

void TForm1::setStatusNotice(const QString &text)
{
    m_statusNotice->setText(text);
    m_statusNotice->setToolTip(text);
}

QString TForm1::statusNotice() const
{
    return m_statusNotice->text();
}

void TForm1::appendTrace(const QString &text)
{
    Memo1.append(text);
}

void TForm1::clearTrace()
{
    Memo1.clear();
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Runs only when this window gains activation, not when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        guarded([this] { FormActivate(); })();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show of the start screen fixes the 399×197 size and centres the window. The
    // flag is set on every show, so later shows keep the operator's placement.
    if (!m_placedOnce && !m_fullWindow) {
        setFixedSize(399, 197);
        centreOnScreenWithItsFrame(this);
    }
    m_placedOnce = true;
}

void TForm1::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // The start screen is on the screen: the rest of the window is made next, before the operator's
    // first key is handled.
    if (!isComplete() && !m_completionPosted) {
        // The flag is set before posting, so repeated paints queue only one completion. A
        // zero-delay shot runs after this paint returns to the event loop.
        m_completionPosted = true;
        QTimer::singleShot(0, this, guarded([this] { completeWindow(); }));
    }
}

bool TForm1::MakeUserCurrent(qint64 number)
{
    // When no record has this NUMBER, the notebook is left on its current page.
    if (!Table1->locate(QStringLiteral("NUMBER"), number))
        return false;
    Zakladka->setCurrentWidget(usersPage);
    return true;
}
