#pragma once

#include "link/TransmitTrace.h"

#include <QMainWindow>
#include <memory>

class CardReader;
class CardRegister;
class CardRegisterWindow;
class CardWriter;
class DataSource;
class GroupsPage;
class IssueRecorder;
class ProgrammerLink;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class ReaderCardIssuer;
class ReadersPage;
class SerialComponent;
class SettingPage;
class SettingsStore;
class Table;
class TForm2;
class TForm3;
class TForm4;
class ToolsMenu;
class UserCardIssuer;
class UsersPage;
class WithdrawalIssuer;
struct NumberCheck;
struct ProgramState;

// The main window. It opens on the start screen (picture, password box, "Confirm") and turns into
// the full window (menu, notebook of four pages, status bar) after a matching password; it never
// goes back. Closing it ends the program; the pending edits of the three tables are stored first
// (a store that fails asks whether to try again or to close without recording).
//
// Construction does what loading the window's definition does: builds the window's controls,
// opens the tables osoby.dbf, sprzet.dbf and grupa.dbf from the working directory in that order
// (a table that cannot be opened throws PlatformError: the program cannot start), makes the four
// pages over them (TForm1Pages.cpp), composes the serial component rs with the port control, starts Timer3,
// and then runs the create event FormCreate. The window is left hidden; the caller shows it.
//
// Made StartScreenFirst (as the program does), the Users, Groups and Readers pages, which the start
// screen does not show, are made after the start screen's first paint, while the operator types the
// password, or at "Confirm" at the latest; the settings load runs in the constructor all the same,
// and the reader hints it fills reach the Groups page when the page is made.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    enum class Construction { Whole, StartScreenFirst };

    TForm1(ProgramState &state, SettingsStore &settings, const QString &workingDirectory,
           QWidget *parent = nullptr, Construction construction = Construction::Whole);
    ~TForm1() override;

    // Makes what a StartScreenFirst construction left for later; nothing when it is all there.
    void completeWindow();
    bool isComplete() const { return usersPage != nullptr; }

    // The other windows, created after this one, handed over once: "About program" shows TForm2;
    // the card buttons ("Program", "Delete withdrawal ", "Read", "Save to card" and the mode
    // choice) work from then on, with the progress window TForm3 and the card information window
    // TForm4, which shows the users table's current record.
    void attachWindows(TForm2 *form2, TForm3 *form3, TForm4 *form4);

    // Events and routines of the window.
    void FormCreate();   // loads the settings (a failure shows the standard error box)
    void FormActivate(); // does nothing
    void SavePortSetting();
    void BitBtn1Click();  // "Confirm": the login check on the password box
    void Edit5KeyPress(); // does nothing
    void FillReaderHints();
    void Uytkownicy1Click(); // "Edit" > "Users"
    void Grupy1Click();      // "Edit" > "Groups"
    void Czytniki1Click();   // "Edit" > "Readers"

    bool isFullWindow() const { return m_fullWindow; }

    // From now on SIGTERM, SIGHUP, the session manager's end of the session and the loss of the X
    // server store the pending edits of the tables as the window's close button does
    // (TForm1Close.cpp); the signals then close the window. The program entry calls it once the
    // windows exist.
    void FollowEndOfSession();

    // The status bar's one text, and the hidden transmit trace.
    void setStatusText(const QString &text);
    QString statusText() const;
    // The status bar's notice beside it: the numbers the last "Add" passed over.
    void setStatusNotice(const QString &text);
    QString statusNotice() const;
    void appendTrace(const QString &text);
    void clearTrace();

    ProgrammerLink &link() const { return *m_link; }

    // The "Tools" menu's services to its windows.
    QString workingDirectory() const { return m_workingDirectory; }
    bool isUserRole() const { return m_userRole; }
    // Makes the user with this card number current on the Users page, as a click in the grid would;
    // false when no user has it.
    bool MakeUserCurrent(qint64 number);
    // What "Program" does for the current user (TForm1Cards.cpp).
    void ProgramCurrentUser();
    // The numbers "Add" and the import must not give: those whose card is still out there.
    NumberCheck NewUserNumberCheck() const;

    // Stores the pending edit of each table (TForm1Close.cpp); the first error, empty when none.
    QString StorePendingEdits();
    // The "Tools" menu with its windows (ToolsMenu.h), made with the menu bar.
    ToolsMenu *tools = nullptr;

    // Controls, by the names the rest of the program uses.
    QLabel *Image1 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *Edycja1 = nullptr;
    QAction *Uytkownicy1 = nullptr;
    QAction *Grupy1 = nullptr;
    QAction *Czytniki1 = nullptr;
    QMenu *Port1 = nullptr;
    QAction *COM11 = nullptr;  // "Connect"
    QAction *Rozcz1 = nullptr; // "Disconnect"
    QMenu *Wybrportu1 = nullptr;
    QAction *COM12 = nullptr; // COM1
    QAction *COM22 = nullptr; // COM2
    QAction *COM21 = nullptr; // COM3
    QAction *COM41 = nullptr; // COM4
    QMenu *Pomoc1 = nullptr;
    QAction *Oprogramie1 = nullptr;   // "Help file"
    QAction *Oprogramie2 = nullptr;   // "About program"
    QFrame *Bevel1 = nullptr;
    QTabWidget *Zakladka = nullptr;
    QStatusBar *Status = nullptr;
    TransmitTrace Memo1;      // the hidden transmit trace
    QTimer *Timer3 = nullptr; // connection indicator, 50 ms, running from creation
    QTimer *Timer1 = nullptr; // card read, 100 ms, stopped
    Table *Table1 = nullptr;  // users, osoby.dbf
    Table *Table2 = nullptr;  // readers, sprzet.dbf
    Table *Table3 = nullptr;  // groups, grupa.dbf
    // The pages' data sources of Table1, Table2 and Table3.
    DataSource *DataSource1 = nullptr;
    DataSource *DataSource2 = nullptr;
    DataSource *DataSource3 = nullptr;
    SerialComponent *rs = nullptr;
    // The notebook's pages, tab order.
    UsersPage *usersPage = nullptr;
    GroupsPage *groupsPage = nullptr;
    ReadersPage *readersPage = nullptr;
    SettingPage *settingPage = nullptr;
    // The system code edit of the Setting page and the "Old code" edit of the Readers page.
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;

signals:
    void closed(); // the window was closed: the program ends

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // MainWindowLayout.cpp
    void createControls();
    void createStartScreen(QWidget *client);
    void createMenu();
    void createNotebook(QWidget *client);
    void createStatusBar();
    void createHiddenParts();
    void connectHandlers();
    // TForm1Startup.cpp
    void openTables(const QString &workingDirectory);
    void settleInterruptedRestore(const QString &workingDirectory); // ToolsMenuBackup.cpp
    // TForm1Pages.cpp
    void createPages();
    void createSettingPage();
    void createListPages(); // Users, Groups, Readers
    // TForm1Cards.cpp
    void createCardWork(TForm3 &form3, TForm4 &form4);
    // Once the operator is in: the cards a program that ended during their write left "being
    // written" are told (holder, time) and kept as of unknown outcome.
    void TellUnfinishedCards();
    // TForm1Login.cpp
    void OpenFullWindow();
    void ApplyUserRole();
    ProgramState &m_state;
    SettingsStore &m_settings;
    std::unique_ptr<ProgrammerLink> m_link;
    // The card work, declared after the link so that it goes first.
    std::unique_ptr<CardRegister> m_cardRegister;
    std::unique_ptr<IssueRecorder> m_issueRecorder;
    std::unique_ptr<CardWriter> m_cardWriter;
    std::unique_ptr<CardReader> m_cardReader;
    std::unique_ptr<UserCardIssuer> m_userCards;
    std::unique_ptr<WithdrawalIssuer> m_withdrawals;
    std::unique_ptr<ReaderCardIssuer> m_readerCards;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_statusNotice = nullptr;
    TForm2 *m_form2 = nullptr;
    TForm3 *m_form3 = nullptr;
    TForm4 *m_form4 = nullptr;
    QString m_workingDirectory;
    bool m_userRole = false;
    bool m_fullWindow = false;
    bool m_placedOnce = false;
    bool m_completionPosted = false;
    bool m_readerHintsDue = false; // the settings load reached the hints before the Groups page existed
    bool m_closing = false;
};
