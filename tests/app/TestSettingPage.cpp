/*
 * Tests the settings page through SettingPageFixture, which builds the page over a settings file
 * and a state object. Each test fills the page's line edits and clicks a Write button. It then
 * checks three things: the file through fixture.stored, the loaded values in fixture.state, and
 * the message boxes caught by MessageRecorder. Success boxes carry the caption "Konfiguration",
 * and failures are Critical boxes. When a write fails, the file and the state must be left as they
 * were.
 */
#include "SettingPageFixture.h"
#include "ShellOpenRecorder.h"
#include "common/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestSettingPage : public QObject {
    Q_OBJECT
private slots:
    // Each row names a group box by object name, with its title and the line edit and Write button
    // that must be found inside that group, not elsewhere on the page.
    void pageAsDesigned_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("button");
        QTest::newRow("system code") << "SystemCodeBox"
                                     << "System code"
                                     << "Edit1"
                                     << "Button5";
        QTest::newRow("administrator") << "AdminPasswordBox"
                                       << "Admin's password"
                                       << "Edit6"
                                       << "Button15";
        QTest::newRow("user") << "UserPasswordBox"
                              << "User's password"
                              << "Edit8"
                              << "Button11";
    }
    void pageAsDesigned()
    {
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(QString, edit);
        QFETCH(QString, button);
        SettingPageFixture fixture;
        auto *group = fixture.page.findChild<QGroupBox *>(box);
        QVERIFY(group);
        QCOMPARE(group->title(), caption);
        auto *lineEdit = group->findChild<QLineEdit *>(edit);
        QVERIFY(lineEdit);
        QCOMPARE(lineEdit->echoMode(), QLineEdit::Normal); // passwords are typed in clear
        auto *write = group->findChild<QPushButton *>(button);
        QVERIFY(write);
        QCOMPARE(write->text(), QStringLiteral("Write"));
    }

    // Label texts are matched anywhere among the page's labels, in any order. The double blank in
    // "comments and  questions" is part of the expected text.
    void labelsAndContactButtons()
    {
        SettingPageFixture fixture;
        QStringList labels;
        for (QLabel *label : fixture.page.findChildren<QLabel *>())
            labels << label->text();
        QVERIFY(labels.contains(QStringLiteral("Number range 1...1 000 000")));
        QVERIFY(labels.contains(QStringLiteral("Update")));
        QVERIFY(labels.contains(QStringLiteral("Send comments and  questions")));
        QCOMPARE(fixture.page.Button16->text(), QStringLiteral("www.dorvane.example"));
        QCOMPARE(fixture.page.Button17->text(), QStringLiteral("support@dorvane.example"));
        // The password edits start empty even though the fixture has stored passwords.
        QVERIFY(fixture.page.Edit6->text().isEmpty());
        QVERIFY(fixture.page.Edit8->text().isEmpty());
    }

    // Codes below 1 become 1 and codes above 1 000 000 become 1 000 000, including the 32-bit
    // limits. A code inside the range keeps its typed text, so "007" is stored as "007" and not
    // reformatted.
    void systemCodeIsClampedAndStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("inside the range") << "250"
                                          << "250";
        QTest::newRow("lowest") << "1"
                                << "1";
        QTest::newRow("highest") << "1000000"
                                 << "1000000";
        QTest::newRow("zero") << "0"
                              << "1";
        QTest::newRow("negative") << "-5"
                                  << "1";
        QTest::newRow("one above the range") << "1000001"
                                             << "1000000";
        QTest::newRow("largest integer") << "2147483647"
                                         << "1000000";
        QTest::newRow("smallest integer") << "-2147483648"
                                          << "1";
        QTest::newRow("leading zeros kept as typed") << "007"
                                                     << "007";
    }
    void systemCodeIsClampedAndStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Starts with system code 7, which every write must move into OldSystemCode and the
        // old-code field.
        SettingPageFixture fixture(7);
        MessageRecorder messages;
        fixture.page.Edit1->setText(typed);

        QTest::mouseClick(fixture.page.Button5, Qt::LeftButton);

        QCOMPARE(fixture.page.Edit1->text(), stored);
        QCOMPARE(fixture.stored(settings::SystemCode), stored);
        QCOMPARE(fixture.stored(settings::OldSystemCode), QStringLiteral("7"));
        QCOMPARE(fixture.oldCode.text(), QStringLiteral("7"));
        // The state holds the clamped number, for example 1 for "-5" and 1000000 for "2147483647".
        QCOMPARE(fixture.state.SystemCode, stored.toInt());
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].text, QStringLiteral("System code was recorded"));
        QCOMPARE(messages.boxes[0].caption, QStringLiteral("Konfiguration"));
        QCOMPARE(messages.boxes[0].icon, QMessageBox::NoIcon);
    }

    // Each write first copies the current code into OldSystemCode. Writing 500 twice therefore
    // leaves 500 in both the current and the old code.
    void writingTwiceMakesOldCodeTheCurrentOne()
    {
        SettingPageFixture fixture(7);
        MessageRecorder messages;
        fixture.page.Edit1->setText(QStringLiteral("500"));
        fixture.page.Button5->click();
        QCOMPARE(fixture.stored(settings::OldSystemCode), QStringLiteral("7"));
        fixture.page.Button5->click();
        QCOMPARE(fixture.stored(settings::SystemCode), QStringLiteral("500"));
        QCOMPARE(fixture.stored(settings::OldSystemCode), QStringLiteral("500"));
        QCOMPARE(fixture.oldCode.text(), QStringLiteral("500"));
        QCOMPARE(messages.boxes.size(), 2);
    }

    // The old-code field is refilled from the code that was current (42), not from what the
    // operator typed there (999).
    void oldCodeTypedByTheOperatorIsReplaced()
    {
        SettingPageFixture fixture(42);
        MessageRecorder messages;
        fixture.oldCode.setText(QStringLiteral("999"));
        fixture.page.Edit1->setText(QStringLiteral("43"));
        fixture.page.Button5->click();
        QCOMPARE(fixture.oldCode.text(), QStringLiteral("42"));
        QCOMPARE(fixture.stored(settings::OldSystemCode), QStringLiteral("42"));
    }

    // Every row fails the whole-number conversion, including a leading blank and a value beyond 32
    // bits. A value that does convert but lies out of range is clamped instead, as in the rows
    // above.
    void notAWholeNumberStoresNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("trailing letter") << "12a";
        QTest::newRow("blank") << " 5";
        QTest::newRow("decimal point") << "1.5";
        QTest::newRow("beyond 32 bits") << "99999999999";
    }
    void notAWholeNumberStoresNothing()
    {
        QFETCH(QString, typed);
        SettingPageFixture fixture(7);
        MessageRecorder messages;
        // Kept so the test can show the file stays byte for byte the same.
        const QByteArray before = fixture.fileContent();
        fixture.page.Edit1->setText(typed);

        QTest::mouseClick(fixture.page.Button5, Qt::LeftButton);

        QCOMPARE(messages.boxes.size(), 1);
        // The typed text appears unchanged inside the quotes; the empty row gives "''". This box
        // takes the application title as caption, not "Konfiguration".
        QCOMPARE(messages.boxes[0].text, QStringLiteral("'%1' is not a valid integer value.").arg(typed));
        QCOMPARE(messages.boxes[0].caption, applicationTitle());
        QCOMPARE(messages.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(fixture.oldCode.text(), QStringLiteral("7")); // moved before the conversion failed
        QCOMPARE(fixture.page.Edit1->text(), typed);
        QCOMPARE(fixture.state.SystemCode, 7);
        QCOMPARE(fixture.fileContent(), before);
    }

    // Every password, whether empty, padded with blanks, full of quotes and backslashes, non-Latin
    // or 500 characters long, must come back from the file exactly as typed.
    void passwordIsStored_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QString>("password");
        QTest::newRow("administrator") << true << "Secret";
        QTest::newRow("user") << false << "Secret";
        QTest::newRow("empty administrator password") << true << "";
        QTest::newRow("empty user password") << false << "";
        QTest::newRow("blanks kept") << true << " a b ";
        QTest::newRow("quotes and backslash") << false << "a\"b\\c";
        QTest::newRow("non-Latin letters") << true << "Zażółć";
        QTest::newRow("long") << false << QString(500, QLatin1Char('x'));
    }
    void passwordIsStored()
    {
        QFETCH(bool, administrator);
        QFETCH(QString, password);
        SettingPageFixture fixture;
        MessageRecorder messages;
        // Each row drives one edit and button pair. The other password must keep its default, both
        // in the file and in the state.
        QLineEdit *edit = administrator ? fixture.page.Edit6 : fixture.page.Edit8;
        QPushButton *write = administrator ? fixture.page.Button15 : fixture.page.Button11;
        edit->setText(password);

        QTest::mouseClick(write, Qt::LeftButton);

        const QString changed = administrator ? settings::AdminPassword : settings::UserPassword;
        const QString other = administrator ? settings::UserPassword : settings::AdminPassword;
        QCOMPARE(fixture.stored(changed), password);
        QCOMPARE(fixture.stored(other),
                 administrator ? settings::DefaultUserPassword : settings::DefaultAdminPassword);
        QCOMPARE(administrator ? fixture.state.AdminPassword : fixture.state.UserPassword, password);
        QCOMPARE(administrator ? fixture.state.UserPassword : fixture.state.AdminPassword,
                 administrator ? settings::DefaultUserPassword : settings::DefaultAdminPassword);
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].text,
                 administrator ? QStringLiteral("The administrator password of programme was recorded")
                               : QStringLiteral("User password was recorded"));
        QCOMPARE(messages.boxes[0].caption, QStringLiteral("Konfiguration"));
        QCOMPARE(fixture.stored(settings::SystemCode), QStringLiteral("7")); // other values untouched
    }

    // No rule keeps the two passwords apart: equal ones are both written, each with its own box.
    void equalPasswordsAreAccepted()
    {
        SettingPageFixture fixture;
        MessageRecorder messages;
        fixture.page.Edit6->setText(QStringLiteral("same"));
        fixture.page.Edit8->setText(QStringLiteral("same"));
        fixture.page.Button15->click();
        fixture.page.Button11->click();
        QCOMPARE(fixture.stored(settings::AdminPassword), QStringLiteral("same"));
        QCOMPARE(fixture.stored(settings::UserPassword), QStringLiteral("same"));
        QCOMPARE(messages.boxes.size(), 2);
    }

    void settingsFileStaysOwnerOnly()
    {
        SettingPageFixture fixture;
        MessageRecorder messages;
        // Even a file that someone made readable to all is owner-only after the next write.
        QVERIFY(QFile::setPermissions(fixture.settingsFile(), QFile::ReadOwner | QFile::WriteOwner |
                                                                  QFile::ReadGroup | QFile::ReadOther));
        fixture.page.Edit1->setText(QStringLiteral("12"));
        fixture.page.Button5->click();
        // The file mode is checked after each of the three kinds of write, not only the first.
        QCOMPARE(fixture.fileMode(), 0600u);
        fixture.page.Edit6->setText(QStringLiteral("admin secret"));
        fixture.page.Button15->click();
        QCOMPARE(fixture.fileMode(), 0600u);
        fixture.page.Edit8->setText(QStringLiteral("user secret"));
        fixture.page.Button11->click();
        QCOMPARE(fixture.fileMode(), 0600u);
        QCOMPARE(messages.boxes.size(), 3);
    }

    // A key removed while the program runs is not recreated, and the write is not confirmed: the
    // store's failure is shown and the globals keep their values.
    void keyRemovedDuringTheRunIsReported_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("value"); // the first value the button writes
        QTest::newRow("system code") << "Button5"
                                     << "sys_nr2";
        QTest::newRow("administrator password") << "Button15"
                                                << "admin";
        QTest::newRow("user password") << "Button11"
                                       << "admin2";
    }
    void keyRemovedDuringTheRunIsReported()
    {
        QFETCH(QString, button);
        QFETCH(QString, value);
        SettingPageFixture fixture(7);
        MessageRecorder messages;
        // The file is removed after the fixture has loaded it, so the page runs with loaded values
        // but no file.
        QVERIFY(QFile::remove(fixture.settingsFile()));
        fixture.page.Edit1->setText(QStringLiteral("8"));
        fixture.page.Edit6->setText(QStringLiteral("new admin"));
        fixture.page.Edit8->setText(QStringLiteral("new user"));

        // All three edits hold new values, yet only the clicked button's write is attempted, and
        // it is refused.
        fixture.page.findChild<QPushButton *>(button)->click();

        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(
            messages.boxes[0].text,
            QStringLiteral("Failed to set data for '%1'.\nThe settings file %2 cannot be written: it does "
                           "not exist.")
                .arg(value, fixture.settingsFile()));
        QCOMPARE(messages.boxes[0].icon, QMessageBox::Critical);
        // The failed write does not create the file, and none of the three state values changes.
        QVERIFY(!QFile::exists(fixture.settingsFile()));
        QCOMPARE(fixture.state.SystemCode, 7);
        QCOMPARE(fixture.state.AdminPassword, settings::DefaultAdminPassword);
        QCOMPARE(fixture.state.UserPassword, settings::DefaultUserPassword);
    }

    // After a load that stopped at a damaged "admin2" the administrator is in and the user password
    // was never loaded: writing a new one replaces the damaged value, keeps the others, and makes it
    // the loaded password.
    void userPasswordWrittenAfterAFailedLoad()
    {
        SettingPageFixture fixture(7);
        MessageRecorder messages;
        {
            // Inside this block the "admin2" value is overwritten with an integer, leaving the
            // damaged value the comment above describes. The key is closed when the block ends,
            // before the page writes.
            OpenSettingsKey key(fixture.store, settings::KeyName, false);
            fixture.store.writeInteger(settings::UserPassword, 1);
        }
        // An empty optional stands for a user password that was never loaded.
        fixture.state.UserPassword.reset();
        QVERIFY(fixture.page.Edit8->text().isEmpty()); // nothing to show, loaded or not

        fixture.page.Edit8->setText(QStringLiteral("new user"));
        fixture.page.Button11->click();

        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].text, QStringLiteral("User password was recorded"));
        QCOMPARE(fixture.stored(settings::UserPassword), QStringLiteral("new user"));
        QCOMPARE(fixture.stored(settings::AdminPassword), settings::DefaultAdminPassword);
        QCOMPARE(fixture.stored(settings::SystemCode), QStringLiteral("7"));
        QCOMPARE(fixture.state.UserPassword, std::optional<QString>(QStringLiteral("new user")));
    }

    void damagedKeyIsReportedAndLeftAsItWas()
    {
        SettingPageFixture fixture(7);
        MessageRecorder messages;
        QFile file(fixture.settingsFile());
        // Replaces the file with text that is not in the key-file format.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a key file\n");
        file.close();

        fixture.page.Edit6->setText(QStringLiteral("new admin"));
        fixture.page.Button15->click();

        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].icon, QMessageBox::Critical);
        // The failed write leaves the foreign content exactly as it was.
        QCOMPARE(fixture.fileContent(), QByteArray("not a key file\n"));
        QCOMPARE(fixture.state.AdminPassword, settings::DefaultAdminPassword);
    }

    void updateAndMailGoToTheDesktop()
    {
        SettingPageFixture fixture;
        ShellOpenRecorder shell;
        MessageRecorder messages;
        // The two buttons hand their addresses to the desktop, where ShellOpenRecorder catches
        // them instead of opening them. The web page opens maximised and the mail address opens in
        // normal mode, with no message box.
        QTest::mouseClick(fixture.page.Button16, Qt::LeftButton);
        QTest::mouseClick(fixture.page.Button17, Qt::LeftButton);
        QCOMPARE(shell.requests.size(), 2);
        QCOMPARE(
            shell.requests[0].address.toString(),
            QStringLiteral(
                "http://www.dorvane.example/index.php?option=com_phocadownload&view=section&id=1&Itemid=18"));
        QCOMPARE(shell.requests[0].showMode, ShellShowMode::Maximised);
        QCOMPARE(shell.requests[1].address.toString(), QStringLiteral("mailto:support@dorvane.example"));
        QCOMPARE(shell.requests[1].showMode, ShellShowMode::Normal);
        QVERIFY(messages.boxes.isEmpty());
    }
};

QTEST_MAIN(TestSettingPage)
#include "TestSettingPage.moc"
