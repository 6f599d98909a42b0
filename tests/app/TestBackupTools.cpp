// "Tools" > "Back up tables..." and "Restore tables..." in the real main window: the restored data
// shows at once, a refused restore changes nothing, and a group's "Remove" takes an automatic backup.
#include "MainWindowFixture.h"
#include "app/ToolsMenu.h"
#include "common/TestSupport.h"
#include "backup/RestoreJournal.h"
#include "platform/dbase/TableCreator.h"
#include "register/CardRegisterTable.h"
#include "platform/archive/Manifest.h"
#include "platform/archive/TarFormat.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DBCheckBox.h"
#include "platform/dbcontrols/DBEdit.h"
#include "platform/dbcontrols/DBGrid.h"
#include "platform/dbcontrols/DBLookupComboBox.h"
#include "platform/dbcontrols/TableModel.h"
#include "platform/ui/HandlerGuard.h"
#include "records/GroupsPage.h"
#include "records/UsersPage.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Appends one record to the table file at path: open, insert, let fill set the fields, post. Each
// call uses a fresh Table object, so every record goes through its own open of the file.
void put(const QString &path, const std::function<void(Table &)> &fill)
{
    Table table(path);
    table.open();
    table.insert();
    fill(table);
    table.post();
}

// Two groups, three users and reader 5, stored before the window opens (and locks) the tables.
void fillTables(const QTemporaryDir &dir)
{
    // Ids 1 and 2 pick groups[0] and groups[1], so group 1 is Day and group 2 is Night.
    const QStringList groups{QStringLiteral("Day"), QStringLiteral("Night")};
    for (int id = 1; id <= 2; ++id)
        put(dir.filePath(QStringLiteral("grupa.dbf")), [&](Table &t) {
            t.fieldByName(QStringLiteral("ID_GRUPY")).setAsInteger(id);
            t.fieldByName(QStringLiteral("NAME")).setAsString(groups[id - 1]);
        });
    // Users refer to their group by NAME, not by ID_GRUPY; numbers 1 to 3 pick users[0] to
    // users[2], so Zieliński, number 3, is the last record and is in Night.
    const QList<QPair<QString, QString>> users{{QStringLiteral("Kowalski"), QStringLiteral("Night")},
                                               {QStringLiteral("Nowak"), QStringLiteral("Day")},
                                               {QStringLiteral("Zieliński"), QStringLiteral("Night")}};
    for (int number = 1; number <= 3; ++number)
        put(dir.filePath(QStringLiteral("osoby.dbf")), [&](Table &t) {
            t.fieldByName(QStringLiteral("NUMBER")).setAsInteger(number);
            t.fieldByName(QStringLiteral("SURNAME")).setAsString(users[number - 1].first);
            t.fieldByName(QStringLiteral("GROUP")).setAsString(users[number - 1].second);
        });
    // The single reader has ID_CZYT 5, the id the tests later look up through groupsPage->box(5).
    put(dir.filePath(QStringLiteral("sprzet.dbf")), [](Table &t) {
        t.fieldByName(QStringLiteral("ID_CZYT")).setAsInteger(5);
        t.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Front door"));
        t.fieldByName(QStringLiteral("TIME")).setAsInteger(2);
    });
}

// Types the password into Edit5 and presses Return; the tests use A for the administrator and U
// for a user, and either login must leave the window in its full state.
void logIn(TForm1 &form, const QString &password)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.Edit5, password);
    QTest::keyClick(form.Edit5, Qt::Key_Return);
    QVERIFY(form.isFullWindow());
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, so a comparison against it fails instead
    // of crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList automaticBackups(const QTemporaryDir &dir)
{
    // Automatic backups go into a backups folder beside the tables and match auto-dorvane-*.tar; a
    // folder that does not exist lists nothing.
    return QDir(dir.filePath(QStringLiteral("backups"))).entryList({QStringLiteral("auto-dorvane-*.tar")});
}

// Returns the data of the first member with that name, or an empty array when none has it.
QByteArray memberOf(const QString &archivePath, const QString &name)
{
    for (const archive::TarMember &member : archive::readTar(fileBytes(archivePath), archivePath))
        if (member.name == name)
            return member.data;
    return {};
}

// Reads column 1 of the users grid's model, row by row, which is what the grid shows rather than
// what the file holds.
QStringList surnamesShown(TForm1 &form)
{
    QStringList surnames;
    const TableModel &model = *form.usersPage->DBGrid1->tableModel();
    for (int row = 0; row < model.rowCount(); ++row)
        surnames.append(model.text(row, 1));
    return surnames;
}

} // namespace

class TestBackupTools : public QObject {
    Q_OBJECT
private slots:
    void restoreShowsTheRestoredDataAtOnce()
    {
        MainWindowFixture fixture;
        fillTables(fixture.tables);
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        logIn(form, QStringLiteral("A"));
        const QString archivePath = fixture.tables.filePath(QStringLiteral("before.tar"));
        // The backup is taken before any change; its report names six files and the archive's
        // path.
        form.tools->BackUpTablesTo(archivePath);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Back up tables"));
        QVERIFY2(boxes.boxes[0].text.contains(QStringLiteral("6 files")), qPrintable(boxes.boxes[0].text));
        QVERIFY2(boxes.boxes[0].text.contains(archivePath), qPrintable(boxes.boxes[0].text));

        // The operator removes a user, renames the reader and leaves an edit pending.
        form.Table1->last();
        form.Table1->deleteRecord();
        form.Table2->first();
        form.Table2->edit();
        form.Table2->fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Back door"));
        form.Table2->post();
        form.FillReaderHints();
        QCOMPARE(form.groupsPage->box(5)->toolTip(), QStringLiteral("Back door"));
        // The first user is left in Edit with an unposted surname, to show that the restore stores
        // it before closing the tables.
        form.Table1->first();
        form.Table1->edit();
        form.Table1->fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Pending"));
        QCOMPARE(surnamesShown(form), (QStringList{QStringLiteral("Pending"), QStringLiteral("Nowak")}));

        boxes.boxes.clear();
        // Every box gets answer 1, the second choice, Restore, of the confirmation box whose
        // choices are Cancel and Restore; the data rows below use 0 for Cancel.
        boxes.answer = [](const ShownBox &) { return 1; };
        form.tools->RestoreTablesFrom(archivePath);
        // Two boxes in all: the confirmation first, then the report captioned Restore tables.
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes[0].choices, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Restore")}));
        QCOMPARE(boxes.boxes[1].caption, QStringLiteral("Restore tables"));

        // The grid shows all three users again, and the detail controls follow the current record:
        // Kowalski, number 1, in group Night.
        QCOMPARE(surnamesShown(form), (QStringList{QStringLiteral("Kowalski"), QStringLiteral("Nowak"),
                                                   QStringLiteral("Zieliński")}));
        QCOMPARE(form.usersPage->DBEdit8->text(), QStringLiteral("Kowalski"));
        QCOMPARE(form.usersPage->DBLB2->currentText(), QStringLiteral("Night"));
        QCOMPARE(form.Table3->fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Night"));
        QCOMPARE(form.groupsPage->box(5)->toolTip(), QStringLiteral("Front door"));
        form.Table1->last(); // the restored tables are the window's again: editable, stored on moving
        form.Table1->edit();
        form.Table1->fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Zielińska"));
        // Moving to the first record posts the edit; storedValueAt then reads back what the table
        // stored for the last user.
        form.Table1->first();
        QCOMPARE(form.Table1->storedValueAt(3, 2).toString(), QStringLiteral("Zielińska"));

        // The pending edit was stored before the tables closed, so the automatic backup holds it.
        const QStringList automatic = automaticBackups(fixture.tables);
        QCOMPARE(automatic.size(), 1);
        const QString automaticPath = fixture.tables.filePath(QStringLiteral("backups/") + automatic[0]);
        QVERIFY(boxes.boxes[1].text.contains(automaticPath));
        // The raw bytes of osoby.dbf in the automatic backup contain the surname that was only
        // pending when the restore began.
        QVERIFY(memberOf(automaticPath, QStringLiteral("osoby.dbf")).contains("Pending"));
    }

    // Each row gives the login password, how the archive is spoiled, the answer to every box and
    // the captions expected in order: a damaged archive shows a box captioned Dorvane and no
    // confirmation, a user login shows no box, and a failing table shows one after confirming.
    void refusedRestoreChangesNothing_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("damaged archive") << "A"
                                         << "damaged" << 1 << QStringList{QStringLiteral("Dorvane")};
        QTest::newRow("not confirmed") << "A"
                                       << "good" << 0 << QStringList{QStringLiteral("Restore tables")};
        QTest::newRow("user role") << "U"
                                   << "good" << 1 << QStringList{};
        QTest::newRow("a table that fails the check")
            << "A"
            << "unopenable" << 1 << QStringList{QStringLiteral("Restore tables"), QStringLiteral("Dorvane")};
    }
    void refusedRestoreChangesNothing()
    {
        QFETCH(QString, password);
        QFETCH(QString, archive);
        QFETCH(int, answer);
        QFETCH(QStringList, captions);
        MainWindowFixture fixture;
        fillTables(fixture.tables);
        MessageRecorder boxes;
        // The same answer, taken from the data row, is given to every box.
        boxes.answer = [answer](const ShownBox &) { return answer; };
        TForm1 &form = fixture.create();
        logIn(form, password);
        const QString archivePath = fixture.tables.filePath(QStringLiteral("b.tar"));
        form.tools->BackUpTablesTo(archivePath);
        // The archive is read into members and deleted, then written again under the same path
        // from the possibly spoiled members.
        QList<archive::TarMember> members = archive::readTar(fileBytes(archivePath), archivePath);
        QFile::remove(archivePath);
        if (archive == QLatin1String("damaged"))
            members[1].data[10] ^= 0x01;
        // Here the old manifest is dropped, osoby.dbf is replaced by bytes that are no table, and
        // a new manifest is built from the changed members. The archive then matches its manifest,
        // and only the table check refuses it.
        if (archive == QLatin1String("unopenable")) {
            members.removeFirst();
            for (archive::TarMember &member : members)
                if (member.name == QLatin1String("osoby.dbf"))
                    member.data = "not a table at all";
            members.prepend(archive::manifestFor(members));
        }
        QFile file(archivePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive::writeTar(members));
        file.close();
        // Deleting the last user after the backup makes the tables differ from the archive, so a
        // restore that went ahead would show in the file bytes and the grid.
        form.Table1->last();
        form.Table1->deleteRecord();
        // Snapshot of osoby.dbf after the delete, compared byte for byte once the refused restore
        // has returned.
        const QByteArray users = fileBytes(fixture.tables.filePath(QStringLiteral("osoby.dbf")));
        boxes.boxes.clear();

        guarded([&] { form.tools->RestoreTablesFrom(archivePath); })();

        QStringList shown;
        for (const ShownBox &box : boxes.boxes)
            shown.append(box.caption);
        QCOMPARE(shown, captions);
        QCOMPARE(fileBytes(fixture.tables.filePath(QStringLiteral("osoby.dbf"))), users);
        // All three tables must be open again after the refusal.
        QVERIFY(form.Table1->isOpen() && form.Table2->isOpen() && form.Table3->isOpen());
        QCOMPARE(surnamesShown(form), (QStringList{QStringLiteral("Kowalski"), QStringLiteral("Nowak")}));
        if (archive == QLatin1String("unopenable"))
            QVERIFY2(boxes.boxes.last().text.contains(QStringLiteral("osoby.dbf fails the table check")),
                     qPrintable(boxes.boxes.last().text));
        // A refused restore leaves no automatic backup behind.
        QCOMPARE(automaticBackups(fixture.tables), QStringList());
    }

    // A restore cut off after it began to replace the tables is finished when the program starts,
    // before the tables are opened, and a box says so.
    void anInterruptedRestoreIsFinishedAtTheStart()
    {
        MainWindowFixture fixture;
        fillTables(fixture.tables);
        const QDir dir(fixture.tables.path());
        const QByteArray users = fileBytes(dir.filePath(QStringLiteral("osoby.dbf")));
        // A hidden staging copy keeps the three-user file, the content the journal says to switch
        // in.
        QVERIFY(QFile::copy(dir.filePath(QStringLiteral("osoby.dbf")),
                            dir.filePath(QStringLiteral(".dorvane-restore-osoby.dbf"))));
        {
            Table table(dir.filePath(QStringLiteral("osoby.dbf")));
            table.open();
            table.last();
            table.deleteRecord();
        }
        // The journal is left in Switching with a single pair, the live name and its staging copy,
        // as a restore cut off partway through the switch would leave it.
        backup::RestoreJournal journal;
        journal.state = backup::RestoreJournal::State::Switching;
        journal.archivePath = dir.filePath(QStringLiteral("old.tar"));
        journal.files = {{QStringLiteral("osoby.dbf"), QStringLiteral(".dorvane-restore-osoby.dbf")}};
        backup::writeJournal(fixture.tables.path(), journal);

        MessageRecorder boxes;
        // Only creating the window, without logging in, must finish the restore and show exactly
        // one box.
        TForm1 &form = fixture.create();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Restore tables"));
        QVERIFY2(boxes.boxes[0].text.contains(QStringLiteral("It has now been finished")),
                 qPrintable(boxes.boxes[0].text));
        // osoby.dbf holds the staged three-user bytes again, no staging file is left, and the
        // table opened by the window counts 3 records.
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("osoby.dbf"))), users);
        QCOMPARE(dir.entryList({QStringLiteral(".dorvane-restore*")}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(form.Table1->recordCount(), 3);
    }

    void restoreIsTheAdministratorsOnly_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("offered");
        QTest::newRow("administrator") << "A" << true;
        QTest::newRow("user") << "U" << false;
    }
    void restoreIsTheAdministratorsOnly()
    {
        QFETCH(QString, password);
        QFETCH(bool, offered);
        MainWindowFixture fixture;
        TForm1 &form = fixture.create();
        logIn(form, password);
        // Emitting aboutToShow lets the Tools menu set its actions' visibility as it does just
        // before opening.
        emit form.tools->menu()->aboutToShow();
        QCOMPARE(form.tools->RestoreTables->isVisible(), offered);
        QVERIFY(form.tools->BackUpTables->isVisible());
        QVERIFY(form.tools->BackUpTables->isEnabled());
    }

    void groupRemoveTakesAnAutomaticBackupFirst()
    {
        MainWindowFixture fixture;
        fillTables(fixture.tables);
        // An empty card register file is created so the test can show that the automatic backup
        // leaves it out.
        dbf::createTable(fixture.tables.filePath(cardregister::FileName), cardregister::fields());
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        logIn(form, QStringLiteral("A"));
        const QByteArray groups = fileBytes(fixture.tables.filePath(QStringLiteral("grupa.dbf")));
        // Grupy1 is triggered and SpeedButton5 clicked; then the first group in Table3 is made
        // current and Button10, the group's Remove, is clicked.
        form.Grupy1->trigger();
        form.groupsPage->SpeedButton5->click();
        form.Table3->first();
        form.groupsPage->Button10->click();
        // A remove whose backup succeeds shows no box.
        QCOMPARE(boxes.boxes.size(), 0);
        const QStringList automatic = automaticBackups(fixture.tables);
        QCOMPARE(automatic.size(), 1);
        // The backup's grupa.dbf equals the file as it was before the remove, both groups
        // included.
        QCOMPARE(memberOf(fixture.tables.filePath(QStringLiteral("backups/") + automatic[0]),
                          QStringLiteral("grupa.dbf")),
                 groups);
        // Remove changes users and groups: the backup takes those, never the card register.
        QStringList taken;
        const QString automaticPath = fixture.tables.filePath(QStringLiteral("backups/") + automatic[0]);
        for (const archive::TarMember &member : archive::readTar(fileBytes(automaticPath), automaticPath))
            taken.append(member.name);
        QCOMPARE(taken, (QStringList{QStringLiteral("MANIFEST"), QStringLiteral("osoby.dbf"),
                                     QStringLiteral("grupa.dbf"), QStringLiteral("osoby.dbt"),
                                     QStringLiteral("grupa.dbt")}));
        // Two groups before the remove, one after.
        QCOMPARE(form.Table3->recordCount(), 1);

        // Where no backup can be written, the group stays.
        QVERIFY(QDir(fixture.tables.filePath(QStringLiteral("backups"))).removeRecursively());
        // A plain file named backups stands where the folder would go, so no backup can be written
        // there.
        QFile blocker(fixture.tables.filePath(QStringLiteral("backups")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        form.groupsPage->Button10->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes[0].text.startsWith(
                     QStringLiteral("The group was not removed: the automatic backup before it failed.\n")),
                 qPrintable(boxes.boxes[0].text));
        // The count stays at 1: the second Remove was refused.
        QCOMPARE(form.Table3->recordCount(), 1);
    }
};

QTEST_MAIN(TestBackupTools)
#include "TestBackupTools.moc"
