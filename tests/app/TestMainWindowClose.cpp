// Closing the main window: what was typed and not yet stored reaches the tables first, and a store
// that fails lets the operator try again or close without recording.
#include "MainWindowFixture.h"
#include "common/TestSupport.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DBMemo.h"
#include "records/GroupsPage.h"
#include "records/ReadersPage.h"
#include "records/UsersPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Refuses every write while full is set, as a full disk does (a note goes first to the memo file).
class FullDisk : public dbf::FileWriter {
public:
    bool full = true;
    void write(QFile &file, qint64 position, QByteArrayView bytes) override
    {
        if (full)
            throw PlatformError(QFileInfo(file).fileName() + QStringLiteral(": no space left on the disk"));
        FileWriter::write(file, position, bytes);
    }
};

// A window after login with one record in each table, added by the pages, and a note typed into
// each record but not stored.
TForm1 &windowWithTypedNotes(MainWindowFixture &fixture)
{
    TForm1 &form = fixture.create();
    form.show();
    QTest::keyClicks(form.Edit5, QStringLiteral("A"));
    QTest::keyClick(form.Edit5, Qt::Key_Return);

    UsersPage &users = *form.usersPage;
    users.SpeedButton4->click();
    users.Button9->click();
    QTest::keyClicks(users.DBMemo1, QStringLiteral("user note"));
    GroupsPage &groups = *form.groupsPage;
    groups.SpeedButton5->click();
    groups.Button1->click();
    QTest::keyClicks(groups.DBMemo2, QStringLiteral("group note"));
    ReadersPage &readers = *form.readersPage;
    readers.SpeedButton1->click();
    readers.Button6->click();
    QTest::keyClicks(readers.DBMemo3, QStringLiteral("reader note"));
    return form;
}

// The note of the first record of a table as its file holds it, read after the window is gone.
QString noteOnDisk(const MainWindowFixture &fixture, const QString &fileName, const QString &field)
{
    Table table(QDir(fixture.tables.path()).filePath(fileName));
    table.open();
    return table.fieldByName(field).asString();
}

} // namespace

class TestMainWindowClose : public QObject {
    Q_OBJECT
private slots:
    void closingStoresTypedNotes()
    {
        MainWindowFixture fixture;
        MessageRecorder boxes;
        TForm1 &form = windowWithTypedNotes(fixture);
        QCOMPARE(form.Table1->state(), Table::State::Edit);
        QSignalSpy closed(&form, &TForm1::closed);

        form.close();
        QCOMPARE(closed.size(), 1);
        QVERIFY(boxes.boxes.isEmpty()); // nothing is asked
        fixture.form.reset();
        QCOMPARE(noteOnDisk(fixture, QStringLiteral("osoby.dbf"), QStringLiteral("INFO")),
                 QStringLiteral("user note"));
        QCOMPARE(noteOnDisk(fixture, QStringLiteral("grupa.dbf"), QStringLiteral("NOTES")),
                 QStringLiteral("group note"));
        QCOMPARE(noteOnDisk(fixture, QStringLiteral("sprzet.dbf"), QStringLiteral("MIEJSCE")),
                 QStringLiteral("reader note"));
    }

    void failedStoreAtCloseAsks_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("userNote");
        QTest::newRow("try again once the disk has room") << 0 << "user note";
        QTest::newRow("close without recording") << 1 << "";
    }
    void failedStoreAtCloseAsks()
    {
        QFETCH(int, choice);
        QFETCH(QString, userNote);
        MainWindowFixture fixture;
        MessageRecorder boxes;
        TForm1 &form = windowWithTypedNotes(fixture);
        FullDisk disk;
        form.Table1->setFileWriter(&disk);
        boxes.answer = [&](const ShownBox &) {
            disk.full = choice != 0;
            return choice;
        };
        QSignalSpy closed(&form, &TForm1::closed);

        form.close();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(boxes.boxes.size(), 1);
        const ShownBox &box = boxes.boxes.first();
        QCOMPARE(box.caption, QStringLiteral("Attention!"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.choices,
                 (QStringList{QStringLiteral("Try again"), QStringLiteral("Close without recording")}));
        QCOMPARE(box.text,
                 QStringLiteral("Changes were not recorded.\nosoby.dbt: no space left on the disk."));

        form.Table1->setFileWriter(nullptr);
        fixture.form.reset();
        QCOMPARE(noteOnDisk(fixture, QStringLiteral("osoby.dbf"), QStringLiteral("INFO")), userNote);
        // The other tables were stored all the same.
        QCOMPARE(noteOnDisk(fixture, QStringLiteral("grupa.dbf"), QStringLiteral("NOTES")),
                 QStringLiteral("group note"));
    }
};

QTEST_MAIN(TestMainWindowClose)
#include "TestMainWindowClose.moc"
