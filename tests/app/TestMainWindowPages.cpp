// The main window with its real pages: how they share the tables, what the create event fills,
// the wiring between pages, the card buttons, and the user role over the composed window.
#include "MainWindowFixture.h"
#include "app/OperatorRole.h"
#include "app/SettingPage.h"
#include "app/TForm2.h"
#include "card/TForm3.h"
#include "card/TForm4.h"
#include "common/TestSupport.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DBCheckBox.h"
#include "platform/dbcontrols/DBEdit.h"
#include "platform/dbcontrols/DataSource.h"
#include "records/GroupsPage.h"
#include "records/ReadersPage.h"
#include "records/UsersPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Builds a key with port 1, the given system code and old code, and the fixed passwords Adm
// (administrator) and Usr (user). For example, settingsKey("77", "12") makes Edit1 show 77 and
// Edit2 show 12.
QByteArray settingsKey(const QByteArray &systemCode, const QByteArray &oldCode)
{
    return TempConfigHome::keyFile("\"Port\"=dword:00000001\n\"sys_nr\"=\"" + systemCode +
                                   "\"\n\"sys_nr2\"=\"" + oldCode +
                                   "\"\n\"admin\"=\"Adm\"\n\"admin2\"=\"Usr\"\n");
}

// Stores records before the window opens (and locks) the tables.
void putReader(const QTemporaryDir &dir, int number, const QString &name)
{
    // Opens the readers file on its own and appends one record with the number, the name and a
    // TIME of 2.
    Table readers(dir.filePath(QStringLiteral("sprzet.dbf")));
    readers.open();
    readers.insert();
    readers.fieldByName(QStringLiteral("ID_CZYT")).setAsInteger(number);
    readers.fieldByName(QStringLiteral("NAME")).setAsString(name);
    readers.fieldByName(QStringLiteral("TIME")).setAsInteger(2);
    readers.post();
}

void putUser(const QTemporaryDir &dir, int number, const QString &surname)
{
    Table users(dir.filePath(QStringLiteral("osoby.dbf")));
    users.open();
    users.insert();
    users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(number);
    users.fieldByName(QStringLiteral("SURNAME")).setAsString(surname);
    users.post();
}

// Shows the window, types the password and presses Enter, then requires the full window. A refused
// password therefore fails the calling test here.
void logIn(TForm1 &form, const QString &password)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.Edit5, password);
    QTest::keyClick(form.Edit5, Qt::Key_Return);
    QVERIFY(form.isFullWindow());
}

// The other three windows, handed to the main window as the program entry does.
struct OtherWindows {
    // The three members are constructed before the constructor body runs, so attachWindows
    // receives addresses of complete windows.
    explicit OtherWindows(TForm1 &form) { form.attachWindows(&form2, &form3, &form4); }
    TForm2 form2;
    TForm3 form3;
    TForm4 form4;
};

// Every control the user role disables, written out here rather than taken from the code.
const QStringList &restrictedNames()
{
    // Thirteen names, each expected exactly once in the window after login.
    static const QStringList names = {"GroupBox1", "GroupBox3", "SpeedButton1", "SpeedButton2", "Button5",
                                      "Button6",   "Button8",   "Button15",     "Button11",     "Button12",
                                      "Edit1",     "Edit6",     "Edit8"};
    return names;
}

// Named controls outside the restricted ones, with whether they are enabled.
QMap<QString, bool> enabledOutsideRestrictions(const QWidget &window)
{
    // Walks up each widget's parents, so anything inside a restricted group box is left out too.
    // Unnamed widgets are skipped. Because names are unique across the window, keying by name lets
    // two snapshots be compared as a whole.
    QMap<QString, bool> enabled;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        bool restricted = false;
        for (QWidget *w = widget; w && !restricted; w = w->parentWidget())
            restricted = restrictedNames().contains(w->objectName());
        if (!restricted && !widget->objectName().isEmpty())
            enabled.insert(widget->objectName(), widget->isEnabled());
    }
    return enabled;
}

} // namespace

class TestMainWindowPages : public QObject {
    Q_OBJECT
private slots:
    // Each page holds the same DataSource object as the form, and sourcesOf finds exactly one
    // source per table. The pages therefore share one link per table instead of adding their own.
    void pagesShareOneDataSourcePerTable()
    {
        MainWindowFixture fixture;
        TForm1 &form = fixture.create();
        QCOMPARE(form.Zakladka->widget(0), form.usersPage);
        QCOMPARE(form.Zakladka->widget(1), form.groupsPage);
        QCOMPARE(form.Zakladka->widget(2), form.readersPage);
        QCOMPARE(form.Zakladka->widget(3), form.settingPage);

        QCOMPARE(DataSource::sourcesOf(*form.Table1), QList<DataSource *>{form.DataSource1});
        QCOMPARE(DataSource::sourcesOf(*form.Table2), QList<DataSource *>{form.DataSource2});
        QCOMPARE(DataSource::sourcesOf(*form.Table3), QList<DataSource *>{form.DataSource3});
        QCOMPARE(form.DataSource1, form.usersPage->DataSource1);
        QCOMPARE(form.DataSource2, form.readersPage->DataSource2);
        QCOMPARE(form.DataSource3, form.groupsPage->DataSource3);

        // Edit1 and Edit2 live on the pages, yet the form's pointers reach them. Each name occurs
        // once in the window.
        QCOMPARE(form.Edit1, form.settingPage->Edit1);
        QCOMPARE(form.Edit2, form.readersPage->Edit2);
        for (const char *name : {"Edit1", "Edit2"})
            QCOMPARE(form.findChildren<QLineEdit *>(QString::fromLatin1(name)).size(), 1);
        // every control name the program uses is unique across the window
        QStringList names;
        // Names starting with qt_ belong to Qt's internal widgets and are skipped. Every other
        // name must occur once, which the findChild lookups in these tests depend on.
        for (QWidget *widget : form.findChildren<QWidget *>()) {
            const QString name = widget->objectName();
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
                continue;
            QVERIFY2(!names.contains(name), qPrintable(name + QStringLiteral(" appears twice")));
            names << name;
        }
    }

    // Whole builds the pages at once. StartScreenFirst leaves them out until the first paint after
    // show, or until a Confirm that comes first. Each way must end with the same pages.
    void createEventFillsThePages_data()
    {
        QTest::addColumn<TForm1::Construction>("construction");
        QTest::addColumn<QString>("completedBy"); // what makes the pages the start screen leaves out
        QTest::newRow("whole") << TForm1::Construction::Whole << "";
        QTest::newRow("start screen first, then its first paint")
            << TForm1::Construction::StartScreenFirst << "paint";
        QTest::newRow("start screen first, Confirm at once")
            << TForm1::Construction::StartScreenFirst << "Confirm";
    }
    void createEventFillsThePages()
    {
        QFETCH(TForm1::Construction, construction);
        QFETCH(QString, completedBy);
        MainWindowFixture fixture;
        // The key and the two readers are stored before create() opens the tables.
        fixture.home.writeSettingsFile(settingsKey("77", "12"));
        putReader(fixture.tables, 5, QStringLiteral("Front door"));
        putReader(fixture.tables, 96, QStringLiteral("Garage"));
        {
            Table users(fixture.tables.filePath(QStringLiteral("osoby.dbf")));
            users.open();
            users.insert();
            users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(1);
            users.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Kowal"));
            users.post();
        }
        MessageRecorder boxes;
        TForm1 &form = fixture.create(construction);
        TForm2 about;
        TForm3 progress;
        TForm4 info;
        // The card windows are attached before a deferred construction has made the pages, and
        // must still work over them once the pages exist.
        form.attachWindows(&about, &progress, &info);
        // The settings load has run whatever is made later, and its boxes come before the window.
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(form.Edit1->text(), QStringLiteral("77"));
        QCOMPARE(form.Edit2->text(), QStringLiteral("12"));
        QCOMPARE(fixture.state.SystemCode, 77);
        // isComplete is false exactly in the rows that defer the pages.
        QCOMPARE(form.isComplete(), completedBy.isEmpty());
        if (completedBy == QLatin1String("paint")) {
            form.show();
            // QTRY_VERIFY waits for the paint that completes the window.
            QTRY_VERIFY(form.isComplete());
        } else if (completedBy == QLatin1String("Confirm")) {
            QTest::keyClicks(form.Edit5, QStringLiteral("Adm"));
            form.BitBtn1->click();
            QVERIFY(form.isComplete());
            QVERIFY(form.isFullWindow());
        }
        QStringList tabs;
        for (int i = 0; i < form.Zakladka->count(); ++i)
            tabs << form.Zakladka->tabText(i);
        QCOMPARE(tabs, (QStringList{"Users", "Groups", "Readers", "Setting"}));
        QCOMPARE(form.Zakladka->currentIndex(), 0);
        QCOMPARE(form.settingPage->Edit1, form.Edit1);
        QCOMPARE(form.readersPage->Edit2, form.Edit2);
        QCOMPARE(form.readersPage->Edit2->text(), QStringLiteral("12"));
        // A group box shows its reader's name as the tooltip (5 gives "Front door", 96 gives
        // "Garage"). A number with no reader, such as 1, shows "Lack in system".
        QCOMPARE(form.groupsPage->box(5)->toolTip(), QStringLiteral("Front door"));
        QCOMPARE(form.groupsPage->box(96)->toolTip(), QStringLiteral("Garage"));
        QCOMPARE(form.groupsPage->box(1)->toolTip(), QStringLiteral("Lack in system"));
        // The card windows attached before the pages were made work over them.
        QCOMPARE(info.DBText2->text(), QStringLiteral("Kowal"));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // A new reader gets number 1, but the Groups tooltip changes only when Confirm posts it, not
    // on Add. "A" is the administrator password of a first run.
    void readersConfirmRenewsTheHints()
    {
        MainWindowFixture fixture;
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        logIn(form, QStringLiteral("A")); // the first run's administrator password
        form.Czytniki1->trigger();
        ReadersPage &readers = *form.readersPage;
        readers.SpeedButton1->click(); // "Edit"
        readers.Button6->click();      // "Add": reader 1
        QCOMPARE(form.groupsPage->box(1)->toolTip(), QStringLiteral("Lack in system"));
        readers.SpeedButton2->click(); // "Confirm"
        QCOMPARE(form.groupsPage->box(1)->toolTip(), QStringLiteral("Reader 1"));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // Writing 4242 through the Setting page moves the previous code 77 into sys_nr2 and Edit2,
    // shows one confirmation box, and stores both values in the key.
    void systemCodeWriteMovesTheOldCodeToTheReadersPage()
    {
        MainWindowFixture fixture;
        fixture.home.writeSettingsFile(settingsKey("77", "12"));
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        logIn(form, QStringLiteral("Adm"));
        form.Zakladka->setCurrentIndex(3);
        form.Edit1->setText(QStringLiteral("4242"));
        QTest::mouseClick(form.settingPage->Button5, Qt::LeftButton);
        QCOMPARE(fixture.state.SystemCode, 4242);
        QCOMPARE(form.readersPage->Edit2->text(), QStringLiteral("77"));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("System code was recorded"));
        QVERIFY(fixture.home.settingsFileContent().contains("\"sys_nr2\"=\"77\"\n"));
        QVERIFY(fixture.home.settingsFileContent().contains("\"sys_nr\"=\"4242\"\n"));
    }

    // The expected texts differ: Program's ends with a blank, while the other three end with a
    // period.
    void cardButtonsWorkOnceTheWindowsAreAttached_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Program") << "Button4"
                                 << "Check connection ";
        QTest::newRow("Delete withdrawal ") << "Button3"
                                            << "Check connection.";
        QTest::newRow("Read") << "Button2"
                              << "Check connection.";
        QTest::newRow("Save to card") << "Button12"
                                      << "Check connection.";
    }
    // Before attaching the windows, a click does nothing. Afterwards, each button shows one No
    // connection box, and Memo1 is unchanged because nothing was sent.
    void cardButtonsWorkOnceTheWindowsAreAttached()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        MainWindowFixture fixture;
        putUser(fixture.tables, 1, QStringLiteral("Kowal"));
        putReader(fixture.tables, 1, QStringLiteral("Door"));
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        auto *control = form.findChild<QPushButton *>(button);
        QVERIFY(control);
        control->click(); // before the card windows exist: nothing
        QVERIFY(boxes.boxes.isEmpty());

        OtherWindows windows(form);
        control->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, text);
        QCOMPARE(boxes.boxes[0].caption, QStringLiteral("No connection"));
        QCOMPARE(form.Memo1.toPlainText(), QStringLiteral("Memo\n1")); // nothing sent
    }

    // On a first run the old code is 1. RadioButton2 shows Edit2 and Label17 with that value, and
    // RadioButton3 hides them again. Each click lands 6 pixels from the button's left edge, at
    // half its height.
    void modeChoiceShowsTheOldCode()
    {
        MainWindowFixture fixture;
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        OtherWindows windows(form);
        logIn(form, QStringLiteral("A"));
        form.Czytniki1->trigger();
        ReadersPage &readers = *form.readersPage;
        QVERIFY(readers.RadioButton1->isChecked());
        QVERIFY(!readers.Edit2->isVisible());
        QTest::mouseClick(readers.RadioButton2, Qt::LeftButton, {},
                          QPoint(6, readers.RadioButton2->height() / 2));
        QVERIFY(readers.RadioButton2->isChecked());
        QVERIFY(readers.Edit2->isVisible());
        QVERIFY(readers.Label17->isVisible());
        QCOMPARE(readers.Edit2->text(), QStringLiteral("1"));
        QTest::mouseClick(readers.RadioButton3, Qt::LeftButton, {},
                          QPoint(6, readers.RadioButton3->height() / 2));
        QVERIFY(!readers.Edit2->isVisible());
        QVERIFY(!readers.Label17->isVisible());
    }

    // Moving Table1 to the next record changes both Form4's DBText2 and the Users page's DBEdit8
    // from Kowal to Nowak. Button1 then hides Form4.
    void cardInformationFollowsTheUsersTable()
    {
        MainWindowFixture fixture;
        putUser(fixture.tables, 1, QStringLiteral("Kowal"));
        putUser(fixture.tables, 2, QStringLiteral("Nowak"));
        TForm1 &form = fixture.create();
        OtherWindows windows(form);
        windows.form4.show();
        QCOMPARE(windows.form4.DBText2->text(), QStringLiteral("Kowal"));
        form.Table1->next();
        QCOMPARE(windows.form4.DBText2->text(), QStringLiteral("Nowak"));
        QCOMPARE(form.usersPage->DBEdit8->text(), QStringLiteral("Nowak"));
        windows.form4.Button1->click();
        QVERIFY(!windows.form4.isVisible());
    }

    void userRoleRestrictsTheComposedWindow_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("restricted");
        QTest::newRow("user") << "Usr" << true;
        QTest::newRow("administrator") << "Adm" << false;
    }
    // Records the enabled state of every named control before login. With the system code 123456,
    // the user role must disable each restricted control and everything inside GroupBox1 and
    // GroupBox3, while the administrator leaves them as they were. Every other named control keeps
    // its earlier state in both roles.
    void userRoleRestrictsTheComposedWindow()
    {
        QFETCH(QString, password);
        QFETCH(bool, restricted);
        MainWindowFixture fixture;
        fixture.home.writeSettingsFile(settingsKey("123456", "12"));
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        OtherWindows windows(form);
        const QMap<QString, bool> before = enabledOutsideRestrictions(form);
        QMap<QString, bool> restrictedBefore;
        for (const QString &name : restrictedNames())
            restrictedBefore.insert(name, form.findChild<QWidget *>(name)->isEnabled());
        // Fails the test if the role code warns that some controls were not found.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("controls not found")));
        logIn(form, password);
        QVERIFY(boxes.boxes.isEmpty());

        for (const QString &name : restrictedNames()) {
            const QList<QWidget *> controls = form.findChildren<QWidget *>(name);
            QCOMPARE(controls.size(), 1);
            // For the administrator, each control is compared with its own state before login
            // rather than assumed to be enabled.
            QCOMPARE(controls[0]->isEnabled(), restricted ? false : restrictedBefore.value(name));
        }
        for (QGroupBox *box : {form.readersPage->GroupBox1, form.readersPage->GroupBox3}) {
            for (QWidget *inside : box->findChildren<QWidget *>())
                QCOMPARE(inside->isEnabled(), !restricted);
        }
        QCOMPARE(form.Edit1->text(), restricted ? QStringLiteral("********") : QStringLiteral("123456"));
        QCOMPARE(fixture.state.SystemCode, 123456); // only the edit hides it

        // Everything else keeps its state: the Users and Groups pages with the card buttons, the
        // readers grid and note, the update and mail buttons.
        QCOMPARE(enabledOutsideRestrictions(form), before);
        // These controls were enabled before login. With the map equality above, they stay enabled
        // in both roles.
        for (const char *name : {"Button4", "CBox2", "Button2", "Button3", "SpeedButton4", "SpeedButton5",
                                 "DBGrid3", "DBMemo3", "Button16", "Button17"})
            QVERIFY2(before.value(QString::fromLatin1(name)), name);
        // "Program" still answers in the user role
        form.usersPage->Button4->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].caption, QStringLiteral("No connection"));
    }
};

QTEST_MAIN(TestMainWindowPages)
#include "TestMainWindowPages.moc"
