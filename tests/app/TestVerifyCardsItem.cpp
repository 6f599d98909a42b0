/*
 * Tests the "Verify cards after writing" item of the Tools menu against the stored "verify" value.
 * The fixture writes the settings file before creating the main form, so the form starts from that
 * value. The tests cover the item's caption, its place after the card register item, its tick in
 * both roles, the stored value changing at once when the item is chosen, and a failed store that
 * leaves the option and the file untouched.
 */
#include "MainWindowFixture.h"
#include "app/ToolsMenu.h"
#include "common/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {
// The five values of a working key with passwords "Adm" and "Usr", followed by `extra` inside the
// same key section.
QByteArray settingsWith(const QByteArray &extra)
{
    return TempConfigHome::keyFile("\"Port\"=dword:00000001\n\"sys_nr\"=\"1\"\n\"sys_nr2\"=\"1\"\n"
                                   "\"admin\"=\"Adm\"\n\"admin2\"=\"Usr\"\n" +
                                   extra);
}

QAction *verifyItem(TForm1 &form)
{
    return form.findChild<QAction *>(QStringLiteral("VerifyCards1"));
}

// The tick as the operator sees it when opening the menu.
bool tickShown(TForm1 &form)
{
    // Emitting `aboutToShow` runs whatever the menu does when it opens, so the tick is read as the
    // operator would see it.
    emit form.tools->menu()->aboutToShow();
    return verifyItem(form)->isChecked();
}
} // namespace

class TestVerifyCardsItem : public QObject {
    Q_OBJECT
private slots:
    void itemInBothRolesFollowsTheStoredValue_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("missing, administrator") << QByteArray() << "Adm" << false;
        QTest::newRow("on, user") << QByteArray("\"verify\"=dword:00000001\n") << "Usr" << true;
        QTest::newRow("off, administrator") << QByteArray("\"verify\"=dword:00000000\n") << "Adm" << false;
    }
    void itemInBothRolesFollowsTheStoredValue()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, password);
        QFETCH(bool, ticked);
        MainWindowFixture fixture;
        fixture.home.writeSettingsFile(settingsWith(stored));
        TForm1 &form = fixture.create();
        // Logs in with the row's password, so the item is checked both in the administrator role
        // ("Adm") and in the user role ("Usr").
        form.Edit5->setText(password);
        form.BitBtn1->click();
        QVERIFY(form.isFullWindow());

        QAction *item = verifyItem(form);
        QVERIFY(item);
        QCOMPARE(shownCaption(item->text()), QStringLiteral("Verify cards after writing"));
        QVERIFY(item->isCheckable());
        QVERIFY(item->isEnabled());
        QVERIFY(item->isVisible());
        QVERIFY(form.tools->menu()->actions().contains(item));
        // After the register's own item, when there is one.
        const QList<QAction *> items = form.tools->menu()->actions();
        const auto registerItem = std::find_if(items.begin(), items.end(), [](QAction *action) {
            return shownCaption(action->text()) == QLatin1String("Card register...");
        });
        // The position is checked only when the menu has a card register item.
        if (registerItem != items.end())
            QCOMPARE(items.indexOf(item), std::distance(items.begin(), registerItem) + 1);
        // The state is checked before the menu opens, so the value comes from startup and not from
        // opening the menu.
        QCOMPARE(fixture.state.VerifyCards, ticked);
        QCOMPARE(tickShown(form), ticked);
    }

    void choosingTheItemStoresTheValueAtOnce()
    {
        MainWindowFixture fixture;
        fixture.home.writeSettingsFile(settingsWith({}));
        TForm1 &form = fixture.create();
        QVERIFY(!tickShown(form));

        // Each trigger flips the option and writes it at once: the first writes dword 1, the
        // second dword 0.
        verifyItem(form)->trigger();
        QVERIFY(fixture.state.VerifyCards);
        QVERIFY(fixture.home.settingsFileContent().contains("\"verify\"=dword:00000001\n"));
        QVERIFY(tickShown(form));

        verifyItem(form)->trigger();
        QVERIFY(!fixture.state.VerifyCards);
        QVERIFY(fixture.home.settingsFileContent().contains("\"verify\"=dword:00000000\n"));
        QVERIFY(!tickShown(form));
    }

    void aValueThatCannotBeStoredLeavesTheOptionAsItWas()
    {
        MessageRecorder boxes;
        MainWindowFixture fixture;
        fixture.home.writeSettingsFile(settingsWith({}));
        TForm1 &form = fixture.create();
        // The file is removed after startup, so the later store has no key to write into.
        QVERIFY(QFile::remove(fixture.home.settingsFile()));

        verifyItem(form)->trigger();
        // One message box appears, and the option and the tick stay off, as they were before the
        // trigger.
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes[0].text.startsWith(QStringLiteral("Failed to set data for 'verify'.")),
                 qPrintable(boxes.boxes[0].text));
        QVERIFY(!fixture.state.VerifyCards);
        QVERIFY(!verifyItem(form)->isChecked());
        // The failed store does not create the file again.
        QVERIFY(!QFile::exists(fixture.home.settingsFile()));
    }
};

// Unlike the appless startup test, this creates an application object, because the main form is
// built.
QTEST_MAIN(TestVerifyCardsItem)
#include "TestVerifyCardsItem.moc"
