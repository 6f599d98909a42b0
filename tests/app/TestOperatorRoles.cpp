/*
 * Checks how the program picks an operator role from a typed password and what the user role then
 * locks. The login cases feed strings to CheckPassword, with a marker string standing for a
 * password the settings never held. The restriction cases run ApplyUserRestrictions over a fixture
 * window and over the real register pages, checking which named controls end disabled, that
 * nothing outside them changes, and that the administrator password box is masked and tinted.
 * Further cases start the full main window to cover a settings file missing its administrator
 * value, the contrast of disabled texts and the report of controls that cannot be found.
 */
#include "MainWindowFixture.h"
#include "RolesFixture.h"
#include "app/Login.h"
#include "app/OperatorRole.h"
#include "common/TestSupport.h"
#include "common/TextContrast.h"
#include "platform/dbase/Table.h"
#include "records/GroupsPage.h"
#include "records/ReadersPage.h"
#include "records/TableSchemas.h"
#include "records/UsersPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

// Lets LoginRole be a QTest data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(LoginRole)

namespace {
// Marks a password that the settings load never reached.
const QString NotLoaded = QStringLiteral("<not loaded>");

// Turns the marker into an absent password, so one string column can describe both a stored and a
// never loaded password.
std::optional<QString> stored(const QString &password)
{
    return password == NotLoaded ? std::nullopt : std::optional<QString>(password);
}
} // namespace

class TestOperatorRoles : public QObject {
    Q_OBJECT
private slots:
    // The rows pin down an exact, case-sensitive, untrimmed, whole-string match, with the
    // administrator password tried before the user's.
    void loginCheck_data()
    {
        QTest::addColumn<QString>("admin");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<LoginRole>("role");
        const auto admin = LoginRole::Administrator;
        const auto user = LoginRole::User;
        const auto rejected = LoginRole::Refused;
        QTest::newRow("administrator") << "A"
                                       << "U"
                                       << "A" << admin;
        QTest::newRow("user") << "A"
                              << "U"
                              << "U" << user;
        QTest::newRow("wrong") << "A"
                               << "U"
                               << "X" << rejected;
        QTest::newRow("empty typed, both set") << "A"
                                               << "U"
                                               << "" << rejected;
        // Both stored passwords are equal, so the result depends on order: the administrator one
        // is checked first.
        QTest::newRow("equal passwords: administrator wins") << "same"
                                                             << "same"
                                                             << "same" << admin;
        QTest::newRow("letter case differs from admin") << "Secret"
                                                        << "user"
                                                        << "secret" << rejected;
        QTest::newRow("letter case differs from user") << "Secret"
                                                       << "user"
                                                       << "USER" << rejected;
        // An empty stored password is a real password: an empty box matches it.
        QTest::newRow("empty administrator password") << ""
                                                      << "U"
                                                      << "" << admin;
        QTest::newRow("empty user password") << "A"
                                             << ""
                                             << "" << user;
        QTest::newRow("trailing blank is not trimmed") << "A"
                                                       << "U"
                                                       << "A " << rejected;
        QTest::newRow("leading blank is part of the password") << " A"
                                                               << "U"
                                                               << " A" << admin;
        QTest::newRow("longer than any limit")
            << QString(300, QLatin1Char('x')) << "U" << QString(300, QLatin1Char('x')) << admin;
        QTest::newRow("prefix of a password") << "Secret"
                                              << "U"
                                              << "Sec" << rejected;
        QTest::newRow("non-Latin letters") << "Zażółć"
                                           << "U"
                                           << "Zażółć" << admin;
        // A password that was not loaded matches nothing, not even an empty box.
        QTest::newRow("neither loaded, empty typed") << NotLoaded << NotLoaded << "" << rejected;
        QTest::newRow("neither loaded, default typed") << NotLoaded << NotLoaded << "A" << rejected;
        // With the user password absent an empty box is refused, yet an empty administrator
        // password still matches an empty box two rows below.
        QTest::newRow("user not loaded, empty typed") << "A" << NotLoaded << "" << rejected;
        QTest::newRow("user not loaded, admin typed") << "A" << NotLoaded << "A" << admin;
        QTest::newRow("user not loaded, empty admin") << "" << NotLoaded << "" << admin;
    }
    void loginCheck()
    {
        QFETCH(QString, admin);
        QFETCH(QString, user);
        QFETCH(QString, typed);
        QFETCH(LoginRole, role);
        QCOMPARE(CheckPassword(typed, stored(admin), stored(user)), role);
    }

    // Fills the administrator password box with six characters first so the masking can be seen
    // afterwards.
    void userRoleDisablesEveryRestrictedControl()
    {
        RolesFixture fixture;
        fixture.setting->Edit1->setText(QStringLiteral("123456"));

        // An empty list means every restricted name was found in the window.
        QCOMPARE(ApplyUserRestrictions(&fixture.window), QStringList());

        for (const QString &name : RolesFixture::restrictedNames()) {
            QWidget *control = fixture.window.findChild<QWidget *>(name);
            QVERIFY2(control, qPrintable(name));
            QVERIFY2(!control->isEnabled(), qPrintable(name + QStringLiteral(" is still enabled")));
        }
        // Everything inside the two reader group boxes goes with them.
        for (const QString &name : RolesFixture::insideReaderBoxes()) {
            QWidget *control = fixture.window.findChild<QWidget *>(name);
            QVERIFY2(control && !control->isEnabled(), qPrintable(name));
        }
        // Eight asterisks replace six characters, so the mask does not follow the length of the
        // password.
        QCOMPARE(fixture.setting->Edit1->text(), QStringLiteral("********"));
        for (QLineEdit *edit : {fixture.setting->Edit1, fixture.setting->Edit6, fixture.setting->Edit8}) {
            // All three colour groups carry the tint, so it holds whether the window is active,
            // inactive, or the edit is disabled.
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                QCOMPARE(edit->palette().color(group, QPalette::Base), QColor(0xBF, 0xCD, 0xDB));
        }
        // The restrictions must not spill over: these named controls stay enabled for the user.
        for (const QString &name : RolesFixture::stillEnabledNames()) {
            QWidget *control = fixture.window.findChild<QWidget *>(name);
            QVERIFY2(control, qPrintable(name));
            QVERIFY2(control->isEnabled(), qPrintable(name + QStringLiteral(" was disabled")));
        }
    }

    // The same restrictions over the register pages the main window composes.
    void userRoleOnTheRealPages()
    {
        // Builds the pages on fresh program tables in a temporary folder, so they open over real,
        // empty tables.
        QTemporaryDir tables;
        schemas::createProgramTables(tables.path());
        Table users(tables.filePath(QStringLiteral("osoby.dbf")));
        Table readers(tables.filePath(QStringLiteral("sprzet.dbf")));
        Table groups(tables.filePath(QStringLiteral("grupa.dbf")));
        users.open();
        readers.open();
        groups.open();
        QTemporaryDir settingsDir;
        RegFileSettingsStore store(settingsDir.path());
        ProgramState state;

        QWidget window;
        auto *notebook = new QTabWidget(&window);
        notebook->setObjectName(QStringLiteral("Zakladka"));
        notebook->addTab(new UsersPage(users, groups), QStringLiteral("Users"));
        notebook->addTab(new GroupsPage(groups, users, readers), QStringLiteral("Groups"));
        auto *readersPage = new ReadersPage(readers);
        notebook->addTab(readersPage, QStringLiteral("Readers"));
        auto *setting = new SettingPage(state, store);
        setting->setOldCodeEdit(readersPage->Edit2);
        notebook->addTab(setting, QStringLiteral("Setting"));

        // Everything outside the restricted controls keeps its state.
        const auto outsideRestrictions = [&] {
            QMap<QString, bool> enabled;
            for (QWidget *widget : window.findChildren<QWidget *>()) {
                bool restricted = false;
                for (QWidget *w = widget; w && !restricted; w = w->parentWidget())
                    restricted = RolesFixture::restrictedNames().contains(w->objectName());
                if (!restricted && !widget->objectName().isEmpty())
                    enabled.insert(widget->objectName(), widget->isEnabled());
            }
            return enabled;
        };
        const QMap<QString, bool> before = outsideRestrictions();

        QCOMPARE(ApplyUserRestrictions(&window), QStringList());

        QCOMPARE(outsideRestrictions(), before);
        // These controls lie outside the restrictions and were enabled before, so the equal maps
        // above show they stay enabled.
        for (const char *name : {"Button4", "CBox2", "Button2", "Button3", "Button16", "Button17"})
            QVERIFY2(before.value(QString::fromLatin1(name)), name);
        for (const QString &name : RolesFixture::restrictedNames()) {
            const QList<QWidget *> controls = window.findChildren<QWidget *>(name);
            QCOMPARE(controls.size(), 1); // names are unique across the pages
            QVERIFY2(!controls[0]->isEnabled(), qPrintable(name));
        }
        for (const QString &name : RolesFixture::insideReaderBoxes()) {
            QWidget *inside = readersPage->findChild<QWidget *>(name);
            QVERIFY2(inside && !inside->isEnabled(), qPrintable(name));
        }
        QCOMPARE(setting->Edit1->text(), QStringLiteral("********"));
    }

    // A settings file without "admin" (a line deleted by hand): the start-up box says so, and an
    // empty password opens nothing, while the user's password still opens the user role.
    void missingAdministratorPasswordOpensNothing()
    {
        // The settings file holds the user password but no admin line; the one box shown while the
        // window is created must name both the missing value and the file path.
        MainWindowFixture fixture;
        fixture.home.writeSettingsFile(TempConfigHome::keyFile(
            "\"Port\"=dword:00000001\n\"sys_nr\"=\"77\"\n\"sys_nr2\"=\"1\"\n\"admin2\"=\"U\"\n"));
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes[0].text.startsWith(QStringLiteral("The settings key has no \"admin\" value")),
                 qPrintable(boxes.boxes[0].text));
        QVERIFY(boxes.boxes[0].text.contains(fixture.home.settingsFile()));
        form.show();
        // Return with an empty box leaves the login screen up; typing the user password then opens
        // the full window in the user role.
        QTest::keyClick(form.Edit5, Qt::Key_Return);
        QVERIFY(!form.isFullWindow());
        QTest::keyClicks(form.Edit5, QStringLiteral("U"));
        QTest::keyClick(form.Edit5, Qt::Key_Return);
        QVERIFY(form.isFullWindow());
        QVERIFY(form.isUserRole());
    }

    // What the user role disables stays readable in the real window: the reader's number, the hidden
    // system code, the labels and captions inside the disabled boxes.
    void userRoleDisabledTextsStayReadable()
    {
        // A reader with number 47 is written before start-up so DBEdit4 has a value to show.
        MainWindowFixture fixture;
        fixture.home.writeSettingsFile(
            TempConfigHome::keyFile("\"Port\"=dword:00000001\n\"sys_nr\"=\"77\"\n\"sys_nr2\"="
                                    "\"1\"\n\"admin\"=\"A\"\n\"admin2\"=\"U\"\n"));
        {
            Table readers(fixture.tables.filePath(QStringLiteral("sprzet.dbf")));
            readers.open();
            readers.insert();
            readers.fieldByName(QStringLiteral("ID_CZYT")).setAsInteger(47);
            readers.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Door"));
            readers.post();
        }
        TForm1 &form = fixture.create();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Logging in as the user puts the restrictions on the live window.
        form.Edit5->setText(QStringLiteral("U"));
        form.BitBtn1Click();
        QCOMPARE(form.Edit1->text(), QStringLiteral("********"));

        QStringList checked;
        // Each page is made current in turn, and each disabled control visible within it must
        // reach a contrast of 4.5 from its disabled palette; the names checked are kept.
        for (int page = 0; page < form.Zakladka->count(); ++page) {
            form.Zakladka->setCurrentIndex(page);
            QWidget *shown = form.Zakladka->currentWidget();
            for (QWidget *control : shown->findChildren<QWidget *>()) {
                if (control->isEnabled() || !control->isVisibleTo(shown))
                    continue;
                const double contrast = disabledPaletteContrast(control);
                QVERIFY2(contrast >= 4.5,
                         qPrintable(QStringLiteral("%1 %2: %3")
                                        .arg(QString::fromLatin1(control->metaObject()->className()),
                                             control->objectName())
                                        .arg(contrast)));
                checked << control->objectName();
            }
        }
        // These names must be among the checked ones, so the loop cannot pass by measuring
        // nothing.
        for (const char *name : {"Edit1", "DBEdit4", "LabelReaderNumber", "Button12", "Button6"})
            QVERIFY2(checked.contains(QString::fromLatin1(name)), name);

        // Beyond the palette, the drawn pixels of the masked password, the reader number and its
        // label must reach the same 4.5 contrast, each measured with its page current.
        form.Zakladka->setCurrentIndex(3);
        QVERIFY(renderedTextContrast(form.Edit1) >= 4.5);
        form.Zakladka->setCurrentIndex(2);
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("DBEdit4"))->text(), QStringLiteral("47"));
        QVERIFY(renderedTextContrast(form.findChild<QLineEdit *>(QStringLiteral("DBEdit4"))) >= 4.5);
        QVERIFY(renderedTextContrast(form.findChild<QLabel *>(QStringLiteral("LabelReaderNumber")), 0) >=
                4.5);
    }

    // Both lists are sorted so only the set of names is compared, not their order.
    void restrictedNamesAreTheNineSteps()
    {
        QStringList expected = RolesFixture::restrictedNames();
        QStringList actual = UserRestrictedControlNames();
        expected.sort();
        actual.sort();
        QCOMPARE(actual, expected);
    }

    // Two controls are deleted; both are reported in the order of the restricted list, not of
    // deletion, in the returned list and in one warning, and the remaining controls are still
    // disabled.
    void missingControlsAreReportedAndTheRestStillRestricted()
    {
        RolesFixture fixture;
        delete fixture.window.findChild<QWidget *>(QStringLiteral("Button12"));
        delete fixture.window.findChild<QWidget *>(QStringLiteral("SpeedButton2"));
        QTest::ignoreMessage(QtWarningMsg, "User restrictions: controls not found: SpeedButton2, Button12");
        QCOMPARE(ApplyUserRestrictions(&fixture.window),
                 QStringList({QStringLiteral("SpeedButton2"), QStringLiteral("Button12")}));
        QVERIFY(!fixture.setting->Button5->isEnabled());
        QVERIFY(!fixture.window.findChild<QWidget *>(QStringLiteral("GroupBox1"))->isEnabled());

        // Over an empty widget every name is missing, so the report is as long as the restricted
        // list; a pattern matches the warning since it lists all the names.
        QWidget empty;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("controls not found")));
        QCOMPARE(ApplyUserRestrictions(&empty).size(), RolesFixture::restrictedNames().size());
    }
};

QTEST_MAIN(TestOperatorRoles)
#include "TestOperatorRoles.moc"
