// Tools > "Export...": the chosen table reaches the chosen file with the pages' pending edits, a
// failure shows the error box and writes nothing, and the card register waits for its table.
#include "ExportSamples.h"
#include "common/TestSupport.h"
#include "exchange/ExportWindow.h"
#include "exchange/TableExport.h"
#include "platform/csv/CsvWriter.h"
#include "platform/dbase/Table.h"
#include "register/CardRegister.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The library's export of the same table, used as the bytes the window must write.
QByteArray exported(const QString &path)
{
    csv::Writer writer;
    exchange::exportTable(path, writer);
    return writer.bytes();
}

} // namespace

class TestExportWindow : public QObject {
    Q_OBJECT
private slots:
    void writesTheChosenTable_data()
    {
        QTest::addColumn<QString>("table");
        // The file name the window offers for each table.
        QTest::addColumn<QString>("suggested");
        QTest::newRow("users") << "osoby.dbf"
                               << "users.csv";
        QTest::newRow("groups") << "grupa.dbf"
                                << "groups.csv";
        QTest::newRow("readers") << "sprzet.dbf"
                                 << "readers.csv";
    }
    void writesTheChosenTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, suggested);
        const ExportSamples samples;
        const QDir dir(samples.folder().dir().path());
        // {} gives no step for storing the pages' pending edits. Other tests pass one that returns
        // an error text, with empty meaning it worked.
        ExportWindow window(dir.path(), {});
        QString offered;
        // Stands in for the save dialog: it receives the suggested path and returns the chosen
        // one, and an empty result means cancelled.
        window.setFileChooser([&](QWidget *, const QString &path) {
            offered = path;
            return dir.filePath(QStringLiteral("out.csv"));
        });
        // The table is chosen before exporting, since exportChosen writes whichever table is
        // chosen at that moment.
        window.choose(table);
        window.exportChosen();
        // Offered where the operator saved last (test_ui_tool_window_frame checks where that is).
        QCOMPARE(QFileInfo(offered).fileName(), suggested);
        // The window writes the same bytes as the library export of the chosen table.
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("out.csv"))), exported(dir.filePath(table)));
        QVERIFY2(window.resultText().contains(dir.filePath(QStringLiteral("out.csv"))),
                 qPrintable(window.resultText()));
    }

    // The edit the operator typed and did not confirm is in the file, as the grid shows it.
    void pendingEditIsExported()
    {
        const ExportSamples samples;
        const QDir dir(samples.folder().dir().path());
        Table users(samples.folder().users());
        users.open();
        // The surname change is left unposted. Only the store step given to the window posts it,
        // so the file holds it only if the window stores pending edits before reading the table.
        users.edit();
        users.fieldByName(QStringLiteral("SURNAME")).setAsString(QStringLiteral("Źdźbło"));
        ExportWindow window(dir.path(), [&] {
            users.post();
            return QString();
        });
        window.setFileChooser(
            [&](QWidget *, const QString &) { return dir.filePath(QStringLiteral("u.csv")); });
        // No choose call: the expected row shows the users table is the window's default.
        window.exportChosen();
        const QString csv = QString::fromUtf8(fileBytes(dir.filePath(QStringLiteral("u.csv"))));
        // Rows end with CRLF, so the edited user 1 follows the header line directly.
        QVERIFY2(csv.contains(QStringLiteral("\r\n1,Źdźbło,Zofia,")), qPrintable(csv));
    }

    void failureShowsTheErrorAndWritesNothing_data()
    {
        QTest::addColumn<QString>("storeError");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // A non-empty text from the store step is a failure, and that text becomes the box's
        // message.
        QTest::newRow("pending edit not stored") << "osoby.dbf: No space left on device."
                                                 << "u.csv"
                                                 << "osoby.dbf: No space left on device.";
        QTest::newRow("onto the groups table") << "" << "grupa.dbf" << "The export is not written to";
        // The memo ending in capitals must still be refused.
        QTest::newRow("onto a memo file") << "" << "osoby.DBT" << "The export is not written to";
        QTest::newRow("folder missing") << ""
                                        << "missing/u.csv"
                                        << "Cannot create a temporary file beside";
    }
    void failureShowsTheErrorAndWritesNothing()
    {
        QFETCH(QString, storeError);
        QFETCH(QString, target);
        QFETCH(QString, message);
        const ExportSamples samples;
        const QDir dir(samples.folder().dir().path());
        const QStringList before = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Rows with an empty storeError get past storing and fail at the target instead.
        ExportWindow window(dir.path(), [&] { return storeError; });
        window.setFileChooser([&](QWidget *, const QString &) { return dir.filePath(target); });
        MessageRecorder boxes;
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("ExportButton")), Qt::LeftButton);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].icon, QMessageBox::Critical);
        QVERIFY2(boxes.boxes[0].text.startsWith(message), qPrintable(boxes.boxes[0].text));
        // Only names are compared: no output or temporary file was added to the folder.
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // After a failure the window reports no written file.
        QCOMPARE(window.resultText(), QString());
    }

    void cancelledFileDialogDoesNothing()
    {
        const ExportSamples samples;
        const QDir dir(samples.folder().dir().path());
        const QStringList before = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        bool stored = false;
        ExportWindow window(dir.path(), [&] {
            stored = true;
            return QString();
        });
        // Cancelling returns an empty path.
        window.setFileChooser([](QWidget *, const QString &) { return QString(); });
        MessageRecorder boxes;
        window.exportChosen();
        // A cancelled dialog stops before the store step, so pending edits are not posted and no
        // box appears.
        QVERIFY(!stored);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    void cardRegisterOnceItExists()
    {
        const ExportSamples samples;
        const QDir dir(samples.folder().dir().path());
        ExportWindow window(dir.path(), {});
        auto *cards = window.findChild<QRadioButton *>(QStringLiteral("karty.dbf"));
        QVERIFY(cards);
        // No register table exists yet in the folder, so the register cannot be chosen.
        QVERIFY(!cards->isEnabled());
        CardRecord card;
        card.when = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
        // A surname that looks like a formula, expected back as '=1+1.
        card.surname = QStringLiteral("=1+1");
        card.rights = QByteArray::fromHex("e00000000000000000000001");
        card.role = QStringLiteral("Administrator");
        // Appending creates karty.dbf in the folder. Once the window is shown again, it enables
        // the register's button.
        CardRegister(dir.path()).append(card);
        window.show();
        QVERIFY(cards->isEnabled());
        window.choose(QStringLiteral("karty.dbf"));
        QString offered;
        window.setFileChooser([&](QWidget *, const QString &path) {
            offered = path;
            return dir.filePath(QStringLiteral("c.csv"));
        });
        window.exportChosen();
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("cards.csv"));
        // The register's one format: readable titles, rights as reader ranges, a formula guarded.
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("c.csv"))),
                 QByteArray("\xEF\xBB\xBF"
                            "Date,Time,Kind,System code,Card number,Index,Holder,Surname,Name,Group,Rights,"
                            "Reader,Reader name,Relay time,Flags,Mode,Operator,Verification,Outcome\r\n"
                            "2026-12-01,09:30:00,User card,0,0,0,0,'=1+1,,,\"1-3,96\",,,,,,Administrator,,Written\r\n"));
        // The window's file is also byte for byte the library's export of the register table.
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("c.csv"))),
                 exported(dir.filePath(QStringLiteral("karty.dbf"))));
    }
};

// QTEST_MAIN, not the GUI-less form, because the window and message boxes need a widget
// application.
QTEST_MAIN(TestExportWindow)
#include "TestExportWindow.moc"
