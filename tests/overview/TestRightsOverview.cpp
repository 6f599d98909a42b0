// The rights overview: who belongs to which group, the grid of groups against readers, who may pass
// a reader, which readers a user may pass, and the report as a PDF file.
#include "app/MainWindowFixture.h"
#include "app/ToolsMenu.h"
#include "common/TestSupport.h"
#include "overview/PassersModel.h"
#include "overview/RightsGridModel.h"
#include "overview/RightsOverviewWindow.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "records/PagesFixture.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <cerrno>
#include <cstring>

namespace {

// Readers 1 Door, 3 Gate (then again as Gate B) and 97, which no right governs; groups Staff,
// Guests, a second Staff and Empty; users of Staff, Guests and of no group.
void putSample(ProgramTables &tables)
{
    // The tests expect the later record's name, Gate B, to be shown for reader 3.
    putReader(*tables.readers, 1, QStringLiteral("Door"));
    putReader(*tables.readers, 3, QStringLiteral("Gate"));
    putReader(*tables.readers, 3, QStringLiteral("Gate B"));
    putReader(*tables.readers, 97, QStringLiteral("Nowhere"));
    // Staff is granted readers 2, 10 and 96, which have no record, and Staff and Guests share
    // reader 3.
    putGroup(*tables.groups, 1, QStringLiteral("Staff"), {1, 2, 3, 10, 96});
    putGroup(*tables.groups, 2, QStringLiteral("Guests"), {3});
    // A second group named Staff. Users are matched to the first group of their name, so this one
    // gets none.
    putGroup(*tables.groups, 3, QStringLiteral("Staff"), {5});
    putGroup(*tables.groups, 4, QStringLiteral("Empty"), {});
    putUser(*tables.users, 1, QStringLiteral("Łódź"), QStringLiteral("Staff"));
    putUser(*tables.users, 2, QStringLiteral("Nowak"), QStringLiteral("Guests"));
    putUser(*tables.users, 3, QStringLiteral("Kowalski"), QStringLiteral("Staff"));
    // User 4's group names no group, user 5's differs from Staff only in letter case, and user 6
    // has none; all three count as users of no group.
    putUser(*tables.users, 4, QStringLiteral("Żak"), QStringLiteral("Lack of assignment!"));
    putUser(*tables.users, 5, QStringLiteral("Renamed"), QStringLiteral("staff"));
    putUser(*tables.users, 6, QStringLiteral("Nobody"), QString());
}

// tables is declared before window, so the window is built on the tables before putSample fills
// them. The tests then rely on what the window shows after setSystemCode and show.
struct SampleWindow {
    SampleWindow()
    {
        putSample(tables);
        window.setSystemCode(4711);
        window.show();
    }
    ProgramTables tables;
    RightsOverviewWindow window{*tables.groups, *tables.users, *tables.readers};
};

} // namespace

class TestRightsOverview : public QObject {
    Q_OBJECT
private slots:
    void usersBelongToTheFirstGroupOfTheirName()
    {
        ProgramTables tables;
        putSample(tables);
        // Reads the overview straight from the tables, without a window.
        const RightsOverview overview = RightsOverview::read(*tables.groups, *tables.users, *tables.readers);
        QCOMPARE(overview.groupCount(), 4);
        // Users are given by their index in the user table: Łódź at 0 and Kowalski at 2 are in the
        // first Staff.
        QCOMPARE(overview.group(0).users, (std::vector<int>{0, 2}));
        QCOMPARE(overview.group(1).users, (std::vector<int>{1}));
        QVERIFY(overview.group(2).users.empty());  // the second "Staff"
        QCOMPARE(overview.usersWithoutGroup(), 3); // "Lack of assignment!", "staff" and empty
        // Readers 1 and 3 are present. Reader 3 counts once for its two records, and 97 is not
        // counted.
        QCOMPARE(overview.readersPresent(), 2);
        QCOMPARE(overview.readerName(3), QStringLiteral("Gate B"));
        // A reader number with no record gets the name Lack in system.
        QCOMPARE(overview.readerName(2), QStringLiteral("Lack in system"));
    }

    void gridColoursGrantedCellsAndNamesItsHeaders()
    {
        SampleWindow sample;
        const QAbstractItemModel &grid = *sample.window.RightsGrid->model();
        QCOMPARE(grid.rowCount(), 4);
        // One row per group and one column for each reader 1 to 96, so column c is reader c + 1.
        QCOMPARE(grid.columnCount(), 96);
        for (int group = 0; group < 4; ++group) {
            for (int reader = 1; reader <= 96; ++reader) {
                // Every cell is coloured exactly when its group is granted its reader.
                const bool coloured = grid.index(group, reader - 1).data(Qt::BackgroundRole).isValid();
                QCOMPARE(coloured, sample.window.overview().granted(group, reader));
            }
        }
        QVERIFY(grid.index(0, 95).data(Qt::BackgroundRole).isValid()); // Staff, reader 96
        QVERIFY(!grid.index(1, 0).data(Qt::BackgroundRole).isValid()); // Guests, reader 1
        // Row headers give the group name and its count of users.
        QCOMPARE(grid.headerData(0, Qt::Vertical).toString(), QStringLiteral("Staff (2)"));
        QCOMPARE(grid.headerData(1, Qt::Vertical).toString(), QStringLiteral("Guests (1)"));
        QCOMPARE(grid.headerData(2, Qt::Vertical).toString(), QStringLiteral("Staff (0)"));
        // Column 2 is reader 3: the header shows the number and the tool tip adds the name.
        QCOMPARE(grid.headerData(2, Qt::Horizontal).toInt(), 3);
        QCOMPARE(grid.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Reader 3: Gate B"));
        QCOMPARE(grid.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Reader 2: Lack in system"));
    }

    void whoMayPassAReader_data()
    {
        QTest::addColumn<int>("reader");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("passersCount");
        // Users appear under each group in group order, as number, two spaces and surname. The
        // count line adds up the groups and users shown.
        QTest::newRow("two groups") << 3 << QStringList{"Staff (2 users)", "Guests (1 user)"}
                                    << QStringList{"1  Łódź", "3  Kowalski", "2  Nowak"} << "Gate B"
                                    << "2 groups, 3 users";
        QTest::newRow("only the group no one belongs to")
            << 5 << QStringList{"Staff (0 users)"} << QStringList{} << "Lack in system"
            << "1 group, 0 users";
        // Reader 4 is granted to no group, so both lists are empty.
        QTest::newRow("no group") << 4 << QStringList{} << QStringList{} << "Lack in system"
                                  << "0 groups, 0 users";
        QTest::newRow("the last reader") << 96 << QStringList{"Staff (2 users)"}
                                         << QStringList{"1  Łódź", "3  Kowalski"} << "Lack in system"
                                         << "1 group, 2 users";
    }
    void whoMayPassAReader()
    {
        QFETCH(int, reader);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, users);
        QFETCH(QString, name);
        QFETCH(QString, passersCount);
        SampleWindow sample;
        sample.window.ReaderNumber->setValue(reader);
        QCOMPARE(sample.window.ReaderName->text(), name);
        const QAbstractItemModel &passers = *sample.window.Passers->model();
        QStringList groupsShown;
        QStringList usersShown;
        // Top-level rows are groups and their child rows are users. Each child must name its group
        // as parent, or a tree view would place it wrongly.
        for (int row = 0; row < passers.rowCount(); ++row) {
            const QModelIndex group = passers.index(row, 0);
            groupsShown.append(group.data().toString());
            for (int child = 0; child < passers.rowCount(group); ++child) {
                QCOMPARE(passers.parent(passers.index(child, 0, group)), group);
                usersShown.append(passers.index(child, 0, group).data().toString());
            }
        }
        QCOMPARE(groupsShown, groups);
        QCOMPARE(usersShown, users);
        QCOMPARE(sample.window.PassersCount->text(), passersCount);
    }

    void clickingAColumnAsksWhoMayPassItsReader()
    {
        SampleWindow sample;
        QTableView *grid = sample.window.RightsGrid;
        // A click on row 1, column 2 asks about reader 3, whichever group row is clicked.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(1, 2)).center());
        QCOMPARE(sample.window.ReaderNumber->value(), 3);
    }

    void whichReadersAUserMayPass_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QStringList>("readers");
        // User 1 of Staff gets all five readers in reader order, including those with no record.
        QTest::newRow("group with rights") << "1"
                                           << "Łódź, group Staff: 5 readers."
                                           << QStringList{"1  Door", "2  Lack in system", "3  Gate B",
                                                          "10  Lack in system", "96  Lack in system"};
        QTest::newRow("one reader") << "2"
                                    << "Nowak, group Guests: 1 reader." << QStringList{"3  Gate B"};
        QTest::newRow("lack of assignment")
            << "4"
            << "Żak belongs to no group and may pass no reader." << QStringList{};
        // User 5's group "staff" does not match "Staff", so group names are compared with letter
        // case.
        QTest::newRow("group name in other letter case")
            << "5"
            << "Renamed belongs to no group and may pass no reader." << QStringList{};
        QTest::newRow("no such user") << "99"
                                      << "No user has the number 99." << QStringList{};
        // Empty text asks for a number instead of reporting a missing user.
        QTest::newRow("nothing typed") << ""
                                       << "Type a user's number." << QStringList{};
    }
    void whichReadersAUserMayPass()
    {
        QFETCH(QString, number);
        QFETCH(QString, found);
        QFETCH(QStringList, readers);
        SampleWindow sample;
        QTest::keyClicks(sample.window.UserNumber, number);
        QCOMPARE(sample.window.UserFound->text(), found);
        QStringList shown;
        for (int row = 0; row < sample.window.UserReaders->count(); ++row)
            shown.append(sample.window.UserReaders->item(row)->text());
        QCOMPARE(shown, readers);
    }

    void readerRangesJoinNeighbours_data()
    {
        QTest::addColumn<QList<int>>("readers");
        QTest::addColumn<QString>("ranges");
        QTest::newRow("none") << QList<int>{} << "";
        QTest::newRow("mixed") << QList<int>{1, 2, 3, 10, 96} << "1-3,10,96";
        QTest::newRow("all") << [] {
            QList<int> all;
            for (int reader = 1; reader <= 96; ++reader)
                all.append(reader);
            return all;
        }() << "1-96";
        QTest::newRow("apart") << QList<int>{2, 4, 6} << "2,4,6";
        QTest::newRow("the last two") << QList<int>{95, 96} << "95-96";
        QTest::newRow("one") << QList<int>{1} << "1";
    }
    void readerRangesJoinNeighbours()
    {
        QFETCH(QList<int>, readers);
        QFETCH(QString, ranges);
        RightsOverview::Rights rights;
        // Reader r sets element r - 1. readerRanges joins runs of neighbours with a dash and
        // separates them with commas, so 1, 2, 3, 10, 96 give "1-3,10,96".
        for (const int reader : readers)
            rights[reader - 1] = true;
        QCOMPARE(readerRanges(rights), ranges);
    }

    void reportHoldsTitleDateSystemCodeAndGroups()
    {
        SampleWindow sample;
        // The report is HTML and is checked for its title, today's date in ISO form, the system
        // code set by SampleWindow, and one row each per group and per reader. A group with no
        // rights prints "none", though readerRanges gives an empty string for it.
        const QString html = sample.window.reportHtml();
        for (const QString &part : {QStringLiteral("<h1>Rights overview by the tables</h1>"),
                                    QStringLiteral("Date: ") + QDate::currentDate().toString(Qt::ISODate),
                                    QStringLiteral("System code: 4711"),
                                    QStringLiteral("<td>Staff</td><td>2</td><td>1-3,10,96</td>"),
                                    QStringLiteral("<td>Empty</td><td>0</td><td>none</td>"),
                                    QStringLiteral("<td>3</td><td>Gate B</td><td>2</td>"),
                                    QStringLiteral("Users of no group (they may pass no reader): 3")})
            QVERIFY2(html.contains(part), qPrintable(part));
    }

    // The view "by the cards out there": the cells where cards open a reader the group denies are
    // red with their number; the title and the report say which view they show.
    void viewByTheCardsOutThere()
    {
        SampleWindow sample;
        // The view choice stays disabled while cardsOutThere is unset.
        QVERIFY(!sample.window.View->isEnabled()); // nothing to show it from yet
        // The function gets the overview as read. Per group and per reader, it returns how many
        // cards open a reader the group denies, plus counts per reader for cards of people who are
        // gone.
        sample.window.cardsOutThere = [](const RightsOverview &now) {
            DeniedByCards denied;
            denied.perGroup.resize(size_t(now.groupCount()));
            // perGroup[1][4] is group Guests, reader 5, matching grid cell (1, 4).
            denied.perGroup[1][4] = 2; // Guests, reader 5
            denied.gone[0] = 1;        // reader 1 Door
            return denied;
        };
        sample.window.View->setCurrentIndex(1);
        QVERIFY(sample.window.View->isEnabled());
        QCOMPARE(sample.window.windowTitle(), QStringLiteral("Rights overview by the cards out there"));
        const QModelIndex cell = sample.window.RightsGrid->model()->index(1, 4);
        // The cell shows the card count on a red background instead of being blank.
        QCOMPARE(cell.data().toInt(), 2);
        QCOMPARE(cell.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xc6, 0x28, 0x28));
        // Staff has no denied cards on reader 5, so that cell holds no data.
        QVERIFY(!sample.window.RightsGrid->model()->index(0, 4).data().isValid());
        const QString html = sample.window.reportHtml();
        // The report lists each denied cell by group, reader number with name, and count; the gone
        // cards get their own row.
        for (const QString &part : {QStringLiteral("<h1>Rights overview by the cards out there</h1>"),
                                    QStringLiteral("<td>Guests</td><td>5 Lack in system</td><td>2</td>"),
                                    QStringLiteral("<td>(people who are gone)</td><td>1 Door</td><td>1</td>")})
            QVERIFY2(html.contains(part), qPrintable(part));

        // Back on the tables view, the card counts and the wording about cards disappear.
        sample.window.View->setCurrentIndex(0);
        QCOMPARE(sample.window.windowTitle(), QStringLiteral("Rights overview by the tables"));
        QVERIFY(!sample.window.RightsGrid->model()->index(1, 4).data().isValid());
        QVERIFY(!sample.window.reportHtml().contains(QStringLiteral("cards out there")));
    }

    void savesTheReportAsPdf()
    {
        SampleWindow sample;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("overview.pdf"));
        // Writes the same report as a PDF file at the given path.
        sample.window.savePdf(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        QVERIFY(pdf.startsWith("%PDF-1."));
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        // The size check guards against a nearly empty file, and the size is printed on failure.
        QVERIFY2(pdf.size() > 4000, qPrintable(QString::number(pdf.size())));
        // The PDF stores the title as UTF-16 big-endian text with a byte order mark: FE FF, then a
        // zero byte before each letter of this all-ASCII title.
        QByteArray title("\xfe\xff");
        for (const QChar letter : QStringLiteral("Rights overview by the tables"))
            title.append('\0').append(letter.toLatin1());
        QVERIFY(pdf.contains("/Title (" + title + ")"));
    }

    void pdfThatCannotBeWrittenNamesTheFile()
    {
        SampleWindow sample;
        // A path inside a folder that does not exist.
        const QString path = sample.tables.path(QStringLiteral("no-such-folder/overview.pdf"));
        try {
            sample.window.savePdf(path);
            QFAIL("no error");
        } catch (const PlatformError &error) {
            // The error names the target path and the system's text for a missing file, in the
            // local 8-bit encoding. As the message says, savePdf first creates a temporary file
            // beside the target.
            QCOMPARE(error.message(), QStringLiteral("Cannot create a temporary file beside %1: %2")
                                          .arg(path, QString::fromLocal8Bit(std::strerror(ENOENT))));
        }
    }

    // Through the main window: "Tools" > "Rights overview..." reads the program's tables and prints
    // with the installation's system code.
    void opensFromTheToolsMenuWithTheSystemCode()
    {
        MainWindowFixture fixture;
        {
            // The groups table is filled inside a block, so this Table object is gone before the
            // main window is created.
            Table groups(QDir(fixture.tables.path()).filePath(QStringLiteral("grupa.dbf")));
            groups.open();
            putGroup(groups, 1, QStringLiteral("Staff"), {7});
        }
        MessageRecorder boxes;
        TForm1 &form = fixture.create();
        // The system code is set after the main window is created but before the tool is opened,
        // and the report shows this value.
        fixture.state.SystemCode = 815;
        auto *action = form.tools->menu()->findChild<QAction *>(QStringLiteral("RightsOverview"));
        QVERIFY(action);
        QCOMPARE(shownCaption(action->text()), QStringLiteral("Rights overview..."));
        action->trigger();
        auto *window = form.findChild<RightsOverviewWindow *>(QStringLiteral("RightsOverviewWindow"));
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Rights overview by the tables"));
        // Only the one group written above is read.
        QCOMPARE(window->overview().groupCount(), 1);
        QVERIFY(window->reportHtml().contains(QStringLiteral("System code: 815")));
        // No message box appeared.
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TestRightsOverview)
#include "TestRightsOverview.moc"
