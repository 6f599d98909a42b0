/*
 * Drives the main window through its fixture and checks what it shows before and after a login:
 * the start screen's size, pictures and controls, the tables and timers it opens, its menu
 * captions and access keys, and the full window each password opens. Each test builds its own
 * MainWindowFixture, prepares its settings home or table folder if needed, and then calls
 * create(). A MessageRecorder made before create() collects the boxes shown, so a test can count
 * them and read their text, caption and icon. Further cases cover damaged settings, a missing
 * table or field stopping the start, the port choice, the Memo1 trace and closing.
 */
#include "MainWindowFixture.h"
#include "app/ToolsMenu.h"
#include "common/TestSupport.h"
#include "link/ProgrammerLink.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "platform/dbase/TableCreator.h"
#include "platform/dbcontrols/FieldLink.h"
#include "platform/dbcontrols/TableModel.h"
#include "platform/serial/SerialComponent.h"
#include "records/TableSchemas.h"
#include "state/SettingsDefaults.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Builds a settings key with port 1, system code 77 and old code 1, and the two given passwords as
// admin and admin2. A login row can then choose which typed text opens which role. The 77
// reappears in Edit1 when the administrator logs in.
QByteArray passwords(const QByteArray &admin, const QByteArray &user)
{
    return TempConfigHome::keyFile(
        "\"Port\"=dword:00000001\n\"sys_nr\"=\"77\"\n\"sys_nr2\"=\"1\"\n\"admin\"=\"" + admin +
        "\"\n\"admin2\"=\"" + user + "\"\n");
}

// Asserts the state before any login: only the password box, the Confirm button and the picture
// are shown, while the tabs, status bar, Bevel1, menu bar and the four top-level menus are hidden.
// It is used after creation, after each refused password and after a failed settings load. The
// size is checked alone because the position depends on the screen, which the first test checks by
// centring.
void verifyStartScreen(TForm1 &form)
{
    QVERIFY(!form.isFullWindow());
    QCOMPARE(form.geometry().size(), QSize(399, 197));
    QVERIFY(form.Edit5->isVisible());
    QVERIFY(form.BitBtn1->isVisible());
    QVERIFY(form.Image1->isVisible());
    QVERIFY(!form.Zakladka->isVisible());
    QVERIFY(!form.Status->isVisible());
    QVERIFY(!form.Bevel1->isVisible());
    QVERIFY(!form.MainMenu1->isVisible());
    for (QMenu *topLevel : {form.Edycja1, form.Port1, form.Pomoc1, form.tools->menu()})
        QVERIFY(!topLevel->menuAction()->isVisible());
}

// Asserts the state after a successful login. Unlike the start screen, the frame is checked at an
// absolute place and size, 234,100 and 693 by 570, the first tab is selected, and the top-level
// menus are visible.
void verifyFullWindow(TForm1 &form)
{
    QVERIFY(form.isFullWindow());
    QCOMPARE(form.frameGeometry(), QRect(234, 100, 693, 570));
    QVERIFY(!form.Edit5->isVisible());
    QVERIFY(!form.BitBtn1->isVisible());
    QVERIFY(!form.Image1->isVisible());
    QVERIFY(form.Zakladka->isVisible());
    QVERIFY(form.Status->isVisible());
    QVERIFY(form.Bevel1->isVisible());
    QVERIFY(form.MainMenu1->isVisible());
    for (QMenu *topLevel : {form.Edycja1, form.Port1, form.Pomoc1, form.tools->menu()})
        QVERIFY(topLevel->menuAction()->isVisible());
    QCOMPARE(form.Zakladka->currentIndex(), 0);
}

} // namespace

// Each slot is one Qt Test case. A slot ending in _data fills rows, and the slot of the same name
// without the suffix reads them with QFETCH and runs once per row.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void createdOnTheStartScreen()
    {
        MainWindowFixture fixture;
        // The recorder must exist before create(), because the settings load runs during
        // construction and any box it shows would otherwise be missed.
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        form.show();
        // Waiting until the window is exposed makes the geometry and visibility checks see the
        // window as the platform placed it.
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QCOMPARE(form.windowTitle(), QStringLiteral("DORVANE"));
        verifyStartScreen(form);
        const QRect screen = form.screen()->geometry();
        // The start screen is centred on whatever screen it opens on, so the frame centre is
        // compared with the screen centre instead of a fixed point.
        QCOMPARE(form.frameGeometry().center(), screen.center());
        QCOMPARE(form.windowIcon().availableSizes().value(0), QSize(32, 32));
        QCOMPARE(form.Image1->pixmap().size(), QSize(400, 200));
        // The pictures' colours in their order, top row first: the pale sky, the navy title, the
        // town below; the icon's card and chip on a transparent ground.
        const QImage picture = form.Image1->pixmap().toImage();
        QCOMPARE(picture.pixelColor(0, 0), QColor(0xf4, 0xf9, 0xff));
        QCOMPARE(picture.pixelColor(30, 30), QColor(0x1d, 0x4f, 0x91));
        QCOMPARE(picture.pixelColor(399, 199), QColor(0x8f, 0xc3, 0xec));
        const QImage icon = form.windowIcon().pixmap(32, 32).toImage();
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(icon.pixelColor(20, 8), QColor(0x1d, 0x4f, 0x91));
        QCOMPARE(icon.pixelColor(7, 12), QColor(0x8f, 0xc3, 0xec));
        // The password box and Confirm sit side by side on one row, 10 pixels apart (8 + 86 = 94,
        // then 104). The button ends at 169 + 22 = 191, inside the 197-pixel-high start screen.
        QCOMPARE(form.Edit5->geometry(), QRect(8, 169, 86, 21));
        QCOMPARE(form.BitBtn1->geometry(), QRect(104, 169, 84, 22));
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("Confirm"));
        // Confirm is the default button. The login rows submit both by Enter and by clicking it,
        // as separate cases.
        QVERIFY(form.BitBtn1->isDefault());
        QVERIFY(form.Edit5->text().isEmpty());

        // the non-visual parts
        for (Table *table : {form.Table1, form.Table2, form.Table3})
            QVERIFY(table->isOpen());
        QCOMPARE(form.Table1->tableName(), QStringLiteral("osoby.dbf"));
        QCOMPARE(form.Table2->tableName(), QStringLiteral("sprzet.dbf"));
        QCOMPARE(form.Table3->tableName(), QStringLiteral("grupa.dbf"));
        // Timer3 is already running at 50 ms, while Timer1 is created idle at 100 ms. Only these
        // settings are checked here.
        QVERIFY(form.Timer3->isActive());
        QCOMPARE(form.Timer3->interval(), 50);
        QVERIFY(!form.Timer1->isActive());
        QCOMPARE(form.Timer1->interval(), 100);
        // Memo1 starts with this fixed two-line text. The trace tests below append to its last
        // line, 1.
        QCOMPARE(form.Memo1.toPlainText(), QStringLiteral("Memo\n1"));
        QVERIFY(!form.rs->Active());

        // first run: the key written, the settings loaded, COM1 selected, nothing connected
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(form.Edit1->text(), QStringLiteral("1"));
        QCOMPARE(form.Edit2->text(), QStringLiteral("1"));
        QCOMPARE(fixture.state.SystemCode, 1);
        QCOMPARE(fixture.state.PortLabel, QStringLiteral("COM1 "));
        QCOMPARE(form.rs->ComPort(), 1);
        QCOMPARE(fixture.state.Connected, 0);
    }

    // Pins each action's object name to its caption, so lookups by name elsewhere keep finding the
    // right item. shownCaption must drop the '&' access-key marker, since the next test shows
    // every caption carries one. No menu item may carry a shortcut.
    void everyControlHasItsNameAndCaption()
    {
        MainWindowFixture fixture;
        TForm1 &form = fixture.create();
        const QList<QPair<QString, QString>> items = {{"Edycja1", "Edit"},
                                                      {"Uytkownicy1", "Users"},
                                                      {"Grupy1", "Groups"},
                                                      {"Czytniki1", "Readers"},
                                                      {"Port1", "Port"},
                                                      {"COM11", "Connect"},
                                                      {"Rozcz1", "Disconnect"},
                                                      {"Wybrportu1", "Choice port"},
                                                      {"COM12", "COM1"},
                                                      {"COM22", "COM2"},
                                                      {"COM21", "COM3"},
                                                      {"COM41", "COM4"},
                                                      {"Pomoc1", "Help"},
                                                      {"Oprogramie1", "Help file"},
                                                      {"Oprogramie2", "About program"}};
        for (const auto &[name, caption] : items) {
            const QAction *action = form.findChild<QAction *>(name);
            QVERIFY2(action, qPrintable(name));
            QCOMPARE(shownCaption(action->text()), caption);
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(name));
        }
        // Tab captions and page object names go in the same order, Users at index 0 through
        // Setting at 3. editMenuShowsPages relies on indexes 0 to 2.
        const QStringList tabs = {"Users", "Groups", "Readers", "Setting"};
        const QStringList pages = {"UsersPage", "GroupsPage", "ReadersPage", "SettingPage"};
        QCOMPARE(form.Zakladka->count(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(form.Zakladka->tabText(i), tabs[i]);
            QCOMPARE(form.Zakladka->widget(i)->objectName(), pages[i]);
        }
        // Each of these widgets must be found by its object name and carry a non-empty accessible
        // name.
        for (const char *name :
             {"Image1", "Edit5", "BitBtn1", "Bevel1", "Zakladka", "Status", "Edit1", "Edit2", "MainMenu1"}) {
            const QWidget *control = form.findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            QVERIFY2(!control->accessibleName().isEmpty(), name);
        }
        QVERIFY(!form.Status->isSizeGripEnabled());
    }

    // Every menu and item can be reached from the keyboard: one access key each, none taken twice
    // within a menu; Ctrl+F is the only shortcut.
    void everyMenuHasDistinctAccessKeys()
    {
        MainWindowFixture fixture;
        TForm1 &form = fixture.create();
        // Wybrportu1 is checked as a menu of its own, apart from Port1. The Tools menu is taken
        // from the tools object rather than the form.
        QList<QMenu *> menus = {form.Edycja1, form.Port1, form.Wybrportu1, form.tools->menu(), form.Pomoc1};
        // For each non-separator item, the character after the first '&' is its access key,
        // compared in lower case. For example, "&Edit" and "&exit" in one menu would both give
        // 'e', and the second fails.
        const auto checkKeys = [](const QList<QAction *> &items, const QString &where) {
            QSet<QChar> taken;
            for (const QAction *item : items) {
                if (item->isSeparator())
                    continue;
                const QString text = item->text();
                const qsizetype marker = text.indexOf(QLatin1Char('&'));
                // The marker must exist and must not be the last character, before text[marker +
                // 1] is read.
                QVERIFY2(marker >= 0 && marker + 1 < text.size(), qPrintable(where + ": " + text));
                const QChar key = text[marker + 1].toLower();
                QVERIFY2(!taken.contains(key), qPrintable(where + ": " + text));
                taken.insert(key);
            }
        };
        // The top-level titles on the menu bar are checked as one set, and each menu's items as
        // another.
        checkKeys(form.MainMenu1->actions(), QStringLiteral("menu bar"));
        for (QMenu *menu : menus)
            checkKeys(menu->actions(), menu->objectName());
        QCOMPARE(form.tools->FindUser->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    }

    // The password box masks input one-for-one. Typing "aB c" keeps that text in text(), while
    // displayText() shows four copies of the mark 0x25A0, the blank included.
    void passwordBoxShowsOneMarkPerCharacter()
    {
        MainWindowFixture fixture;
        TForm1 &form = fixture.create();
        form.show();
        QTest::keyClicks(form.Edit5, QStringLiteral("aB c"));
        QCOMPARE(form.Edit5->text(), QStringLiteral("aB c"));
        QCOMPARE(form.Edit5->displayText(), QString(4, QChar(0x25A0)));
    }

    // Beside both ways to submit and the user password, the rows pin two edge cases. Equal
    // passwords give the administrator, so that comparison wins. An empty admin password accepts
    // an empty box, but an empty box is refused once both passwords are set. A different letter
    // case or a trailing blank is refused.
    void login_data()
    {
        QTest::addColumn<QByteArray>("admin");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("viaEnter");
        QTest::addColumn<QString>("role"); // admin, user or refused
        QTest::newRow("admin by Confirm")
            << QByteArray("Adm") << QByteArray("Usr") << "Adm" << false << "admin";
        QTest::newRow("admin by Enter") << QByteArray("Adm") << QByteArray("Usr") << "Adm" << true << "admin";
        QTest::newRow("user") << QByteArray("Adm") << QByteArray("Usr") << "Usr" << true << "user";
        QTest::newRow("wrong by Confirm")
            << QByteArray("Adm") << QByteArray("Usr") << "xyz" << false << "refused";
        QTest::newRow("wrong by Enter")
            << QByteArray("Adm") << QByteArray("Usr") << "xyz" << true << "refused";
        QTest::newRow("letter case differs")
            << QByteArray("Adm") << QByteArray("Usr") << "adm" << true << "refused";
        QTest::newRow("trailing blank differs")
            << QByteArray("Adm") << QByteArray("Usr") << "Adm " << true << "refused";
        QTest::newRow("equal passwords: admin")
            << QByteArray("Same") << QByteArray("Same") << "Same" << true << "admin";
        QTest::newRow("empty admin password") << QByteArray("") << QByteArray("Usr") << "" << true << "admin";
        QTest::newRow("empty box, set passwords")
            << QByteArray("Adm") << QByteArray("Usr") << "" << false << "refused";
    }
    // Types the row's text and submits it by Enter or by clicking. It then expects either one
    // refusal box with the start screen kept, or the full window with the role's settings edit and
    // Tools menu.
    void login()
    {
        QFETCH(QByteArray, admin);
        QFETCH(QByteArray, user);
        QFETCH(QString, typed);
        QFETCH(bool, viaEnter);
        QFETCH(QString, role);
        MainWindowFixture fixture;
        // The settings file must be written before create(), because construction loads it.
        fixture.home.writeSettingsFile(passwords(admin, user));
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(boxes.boxes.isEmpty());

        QTest::keyClicks(form.Edit5, typed);
        if (viaEnter)
            QTest::keyClick(form.Edit5, Qt::Key_Return);
        else
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);

        if (role == QLatin1String("refused")) {
            QCOMPARE(boxes.boxes.size(), 1);
            QCOMPARE(boxes.boxes[0].text, QStringLiteral("Incorrect password."));
            QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Attention!"));
            QCOMPARE(boxes.boxes[0].icon, QMessageBox::NoIcon);
            QCOMPARE(form.Edit5->text(), typed); // kept for another try
            verifyStartScreen(form);
            return;
        }
        QVERIFY(boxes.boxes.isEmpty());
        verifyFullWindow(form);
        // The user sees Edit1 masked as eight asterisks and cannot edit it. The administrator sees
        // the system code 77 from passwords() and may edit it.
        QCOMPARE(form.Edit1->text(),
                 role == QLatin1String("user") ? QStringLiteral("********") : QStringLiteral("77"));
        QCOMPARE(form.Edit1->isEnabled(), role == QLatin1String("admin"));
        // The status text is polled rather than read once, because it need not be set at the
        // moment the full window appears.
        QTRY_COMPARE(form.statusText(), QStringLiteral("Disconnect..."));

        // "Tools" stands before "Help", the last menu, in both roles; restoring tables is the
        // administrator's.
        QMenu *toolsMenu = form.tools->menu();
        const QList<QAction *> menus = {form.Edycja1->menuAction(), form.Port1->menuAction(),
                                        toolsMenu->menuAction(), form.Pomoc1->menuAction()};
        // Tools must sit between Port and Help, with exactly these four titles on the bar.
        QCOMPARE(form.MainMenu1->actions(), menus);
        // Emitting aboutToShow applies whatever the menu settles on opening before the items are
        // read. Only visible items are listed, with separators written as "-".
        emit toolsMenu->aboutToShow();
        QStringList tools;
        for (const QAction *item : toolsMenu->actions()) {
            if (item->isVisible())
                tools << (item->isSeparator() ? QStringLiteral("-") : shownCaption(item->text()));
        }
        QStringList expected = {"Card register...",
                                "Verify cards after writing",
                                "Cards to rewrite...",
                                "-",
                                "Find user...",
                                "-",
                                "Export...",
                                "Import users...",
                                "-",
                                "Back up tables...",
                                "Restore tables...",
                                "-",
                                "Rights overview..."};
        // The user's list differs only by the missing restore item. The separators stay, so the
        // user list still has four "-" entries.
        if (role == QLatin1String("user"))
            expected.removeOne(QStringLiteral("Restore tables..."));
        QCOMPARE(tools, expected);
    }

    // Each Edit-menu action selects its tab by index (1, 2, then 0). This works without showing
    // the window or logging in.
    void editMenuShowsPages()
    {
        MainWindowFixture fixture;
        TForm1 &form = fixture.create();
        form.Grupy1->trigger();
        QCOMPARE(form.Zakladka->currentIndex(), 1);
        form.Czytniki1->trigger();
        QCOMPARE(form.Zakladka->currentIndex(), 2);
        form.Uytkownicy1->trigger();
        QCOMPARE(form.Zakladka->currentIndex(), 0);
    }

    // A load that stopped before the passwords leaves them unloaded: no text opens either window, and
    // the error box tells how to recover.
    void settingsFailureOpensNoRole_data()
    {
        // Two ways a load can stop before the passwords: 512 random bytes, and a well-formed key
        // with no values, whose missing Port is reported first. The damage column is a format
        // whose %1 is the settings file path.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("damage"); // the start of the error box's text
        QByteArray noise(512, '\0');
        // A fixed seed makes the noise the same on every run, so a failure can be repeated.
        QRandomGenerator generator(20240611);
        for (char &byte : noise)
            byte = char(generator.bounded(256));
        QTest::newRow("random bytes") << noise << "The settings file %1 is damaged: ";
        QTest::newRow("empty key") << TempConfigHome::keyFile("") << "Failed to get data for 'Port'.\n";
    }
    void settingsFailureOpensNoRole()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, damage);
        MainWindowFixture fixture;
        fixture.home.writeSettingsFile(content);
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        // Exactly one box appears during construction. It is copied aside because boxes is cleared
        // before each password below.
        QCOMPARE(boxes.boxes.size(), 1);
        const ShownBox startup = boxes.boxes[0];
        QCOMPARE(fixture.home.settingsFileContent(), content); // neither completed nor repaired
        QCOMPARE(fixture.state.PortLabel, QString());
        QVERIFY(form.Edit1->text().isEmpty());

        form.show();
        // An empty box and both default passwords are each refused while the passwords are
        // unloaded. The empty case matters because an empty admin password would otherwise accept
        // an empty box, as a login row shows.
        for (const QString &typed :
             {QString(), settings::DefaultAdminPassword, settings::DefaultUserPassword}) {
            boxes.boxes.clear();
            form.Edit5->setText(typed);
            form.BitBtn1->click();
            QCOMPARE(boxes.boxes.size(), 1);
            QCOMPARE(boxes.boxes[0].text, QStringLiteral("Incorrect password."));
            verifyStartScreen(form);
        }

        QCOMPARE(startup.icon, QMessageBox::Critical);
        // The startup box must begin with the row's message, filled with the settings file path,
        // and end with the recovery advice for the same path.
        QVERIFY2(startup.text.startsWith(damage.arg(fixture.home.settingsFile())), qPrintable(startup.text));
        QVERIFY2(startup.text.endsWith(
                     QStringLiteral("\nRepair the settings file %1, or remove it so that the next "
                                    "start writes the defaults.")
                         .arg(fixture.home.settingsFile())),
                 qPrintable(startup.text));
    }

    // The key holds port 5, which becomes the state's port number but gets no label, and a COM2
    // value that replaces that port's device path. COM22, the item captioned COM2, shows the new
    // path as its tooltip, while COM12 keeps /dev/ttyS0.
    void portAndDevicesFromTheKey()
    {
        MainWindowFixture fixture;
        fixture.home.writeSettingsFile(TempConfigHome::keyFile("\"Port\"=dword:00000005\n\"sys_nr\"=\"1\"\n"
                                                               "\"admin\"=\"A\"\n\"admin2\"=\"U\"\n"
                                                               "\"COM2\"=\"/dev/pts/9\"\n"));
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(fixture.state.PortNumber, 5);
        QCOMPARE(fixture.state.PortLabel, QString());
        QCOMPARE(form.rs->ComPort(), 1);
        QCOMPARE(form.rs->devicePath(2), QStringLiteral("/dev/pts/9"));
        QCOMPARE(form.COM22->toolTip(), QStringLiteral("/dev/pts/9"));
        QCOMPARE(form.COM12->toolTip(), QStringLiteral("/dev/ttyS0"));

        // a port choice stores the port in the key
        form.COM21->trigger();
        // COM21 is the item captioned COM3, so triggering it gives number 3, the label "COM3 " and
        // dword 3 in the key, with no box.
        QCOMPARE(fixture.state.PortNumber, 3);
        QCOMPARE(fixture.state.PortLabel, QStringLiteral("COM3 "));
        QVERIFY(fixture.home.settingsFileContent().contains("\"Port\"=dword:00000003\n"));
        QVERIFY(boxes.boxes.isEmpty());
    }

    void missingTableStopsTheStart_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("users") << QStringLiteral("osoby.dbf");
        QTest::newRow("readers") << QStringLiteral("sprzet.dbf");
        QTest::newRow("groups") << QStringLiteral("grupa.dbf");
    }
    // Moving one table away makes create() throw a PlatformError that names it. No box is shown
    // and no settings file is written, because the settings load never ran. Restoring the file and
    // creating again in the same fixture shows that the tables opened before the failure were
    // released.
    void missingTableStopsTheStart()
    {
        QFETCH(QString, table);
        MainWindowFixture fixture;
        const QString path = QDir(fixture.tables.path()).filePath(table);
        // The table is renamed rather than deleted, so it can be put back for the second start.
        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        MessageRecorder boxes;
        try {
            fixture.create();
            // Reached only if create() returned instead of throwing.
            QFAIL("the window was created without its table");
        } catch (const PlatformError &error) {
            QVERIFY2(error.message().contains(table), qPrintable(error.message()));
        }
        QVERIFY(boxes.boxes.isEmpty());                       // the program entry shows it and ends
        QVERIFY(!QFile::exists(fixture.home.settingsFile())); // the create event never ran

        // the tables opened before it were closed again: a new start succeeds
        QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
        TForm1 &form = fixture.create();
        QVERIFY(form.Table3->isOpen());
    }

    // Each row rebuilds one table without one field. Every field a page shows stops the start,
    // with or without a record present. ID_GRUPY does not stop it: the window is created, and only
    // the Groups page's Add fails later.
    void missingShownFieldStopsTheStart_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("withRecord");
        QTest::addColumn<bool>("stops");
        const QString users = QStringLiteral("osoby.dbf");
        const QString groups = QStringLiteral("grupa.dbf");
        const QString readers = QStringLiteral("sprzet.dbf");
        QTest::newRow("users, surname, empty") << users << QStringLiteral("SURNAME") << false << true;
        QTest::newRow("users, surname, one user") << users << QStringLiteral("SURNAME") << true << true;
        QTest::newRow("users, note") << users << QStringLiteral("INFO") << true << true;
        QTest::newRow("groups, last right") << groups << QStringLiteral("P96") << false << true;
        QTest::newRow("groups, note") << groups << QStringLiteral("NOTES") << false << true;
        QTest::newRow("readers, relay time") << readers << QStringLiteral("TIME") << false << true;
        QTest::newRow("readers, option") << readers << QStringLiteral("EMULACJA") << false << true;
        // Only the Groups page's "Add" names it, and only that operation fails.
        QTest::newRow("groups, group number") << groups << QStringLiteral("ID_GRUPY") << false << false;
    }
    void missingShownFieldStopsTheStart()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(bool, withRecord);
        QFETCH(bool, stops);
        MainWindowFixture fixture;
        const QDir folder(fixture.tables.path());
        const QString path = folder.filePath(table);
        QList<dbf::FieldDef> fields;
        // The table's full field list comes from the schema with the same file name, minus the one
        // field named by the row.
        for (const schemas::TableSchema &schema : schemas::all()) {
            if (schema.fileName == table)
                fields = schema.fields;
        }
        fields.removeIf([&](const dbf::FieldDef &def) { return def.name == field; });
        QVERIFY(QFile::remove(path));
        // The matching memo file is removed too, so that createTable starts afresh. Its result is
        // not checked, unlike the .dbf removal.
        QFile::remove(folder.filePath(QFileInfo(table).completeBaseName() + QStringLiteral(".dbt")));
        dbf::createTable(path, fields);
        // Only the users rows set withRecord, so NUMBER exists in the rebuilt table. This shows
        // that a record present does not change the outcome.
        if (withRecord) {
            Table users(path);
            users.open();
            users.insert();
            users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(1);
            users.post();
        }

        MessageRecorder boxes;
        try {
            fixture.create();
            QVERIFY2(!stops, "the window was created without a field its pages show");
            QVERIFY(boxes.boxes.isEmpty());
            return;
        } catch (const PlatformError &error) {
            QVERIFY2(stops, qPrintable(error.message()));
            // The message has the form "osoby.dbf: Field 'SURNAME' not found.".
            QCOMPARE(error.message(), QStringLiteral("%1: Field '%2' not found.").arg(table, field));
        }
        QVERIFY(boxes.boxes.isEmpty());                       // the program entry shows it and ends
        QVERIFY(!QFile::exists(fixture.home.settingsFile())); // the create event never ran
        // Each table must open again afterwards, showing that none was left held by the failed
        // start.
        for (const char *name : {"osoby.dbf", "sprzet.dbf", "grupa.dbf"}) {
            Table again(folder.filePath(QLatin1String(name))); // each was closed and unlocked again
            again.open();
        }
    }

    // Every FieldLink and every TableModel column must name a field in schemas::boundFields of its
    // own table's schema, compared without regard to case. A binding outside that list would then
    // fail here rather than at startup.
    void everyBoundFieldIsRequiredAtStart()
    {
        // The fields start-up requires cover every field a control of a page is bound to.
        MainWindowFixture fixture;
        TForm1 &form = fixture.create();
        const QList<QPair<Table *, schemas::TableSchema>> tables = {{form.Table1, schemas::users()},
                                                                    {form.Table2, schemas::readers()},
                                                                    {form.Table3, schemas::groups()}};
        // The schema is chosen by table pointer. A control bound to any fourth table gets false
        // and fails.
        const auto required = [&](Table *table, const QString &field) {
            for (const auto &[each, schema] : tables) {
                if (each == table)
                    return schemas::boundFields(schema).contains(field, Qt::CaseInsensitive);
            }
            return false;
        };
        const QList<FieldLink *> links = form.findChildren<FieldLink *>();
        // The lower bound keeps the loop from passing on a window with only a few bound controls.
        QVERIFY(links.size() > 96);
        for (const FieldLink *link : links)
            QVERIFY2(required(&link->table(), link->fieldName()), qPrintable(link->fieldName()));
        for (const TableModel *model : form.findChildren<TableModel *>()) {
            for (const QString &field : model->fieldNames())
                QVERIFY2(required(&model->table(), field), qPrintable(field));
        }
    }

    // With nothing connected, each Disconnect still traces its stop frame. The frame is appended
    // to Memo1's last line after a space, so two triggers give "1 5A 03 09 50 5A 03 09 50".
    // clearTrace then empties everything, including the starting text.
    void traceContinuesTheLastLineOfMemo1()
    {
        MainWindowFixture fixture;
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        form.Rozcz1->trigger(); // "Disconnect" with the link closed traces its stop command
        // The second trigger appends the same frame again. Connected stays 0 and no box appears.
        form.Rozcz1->trigger();
        QCOMPARE(form.Memo1.toPlainText(), QStringLiteral("Memo\n1 5A 03 09 50 5A 03 09 50"));
        form.clearTrace();
        QCOMPARE(form.Memo1.toPlainText(), QString());
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(fixture.state.Connected, 0);
    }

    // Reads, connects and disconnects never empty the trace, so it grows all day: tracing a frame must
    // not lay the trace out as text, which costs time in its whole length for every frame.
    void tracingLaysOutNoText()
    {
        MainWindowFixture fixture;
        TForm1 &form = fixture.create();
        int layouts = 0;
        // Every text layout under the form is watched, and any update or size change counts as a
        // layout. The 1000 frames must cause none, while Memo1 still receives all of them.
        for (QAbstractTextDocumentLayout *layout : form.findChildren<QAbstractTextDocumentLayout *>()) {
            connect(layout, &QAbstractTextDocumentLayout::update, [&layouts] { ++layouts; });
            connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, [&layouts] { ++layouts; });
        }
        QString expected = QStringLiteral("Memo\n1");
        // Each frame adds 12 characters, a space before each of the four two-digit bytes. After
        // 1000 frames the text is "Memo\n1" followed by 12000 characters.
        for (int frame = 0; frame < 1000; ++frame) {
            // The length 4 is given explicitly, so the four bytes are taken as they are, whatever
            // their values.
            form.link().SendFrame(QByteArray("\x5A\x03\x08\x51", 4));
            expected += QStringLiteral(" 5A 03 08 51");
        }
        QCOMPARE(layouts, 0);
        QCOMPARE(form.Memo1.toPlainText(), expected);
    }

    void closingEndsTheProgram()
    {
        MainWindowFixture fixture;
        TForm1 &form = fixture.create();
        form.show();
        QSignalSpy closed(&form, &TForm1::closed);
        form.close();
        // Closing the shown window emits closed exactly once.
        QCOMPARE(closed.size(), 1);
    }
};

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
