// dorvane-tables export: what it writes, where, its exit codes and messages, and that it works while
// the program holds the table.
#include "ExportSamples.h"
#include "exchange/TableExport.h"
#include "platform/csv/CsvWriter.h"
#include "platform/dbase/Table.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTest>

namespace {

// exitCode stays -1 when the tool did not finish in time or did not exit normally, so such a run
// fails every exit-code comparison.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs the built dorvane-tables with "export" put before the arguments. The working directory is
// the samples' folder, so relative table and output names resolve there. After 60 seconds it gives
// up and returns the default ToolRun.
ToolRun runExport(const QStringList &arguments, const QString &workingDirectory)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(DORVANE_BIN_DIR "/dorvane-tables"),
                  QStringList{QStringLiteral("export")} + arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// The expected bytes come from the library's own exportTable, so the tool must write exactly what
// the library produces.
QByteArray exported(const QString &path)
{
    csv::Writer writer;
    exchange::exportTable(path, writer);
    return writer.bytes();
}

} // namespace

class TestExportCommand : public QObject {
    Q_OBJECT
private slots:
    // Paths are relative to the samples' folder; "-" for `out` is standard output.
    void writes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        // "-" in the out column means the export is looked for on standard output, not in a file.
        QTest::newRow("users to standard output") << QStringList{"osoby.dbf"} << "-";
        QTest::newRow("groups into a file") << QStringList{"grupa.dbf", "--out", "g.csv"} << "g.csv";
        QTest::newRow("--out first") << QStringList{"--out", "r.csv", "sprzet.dbf"} << "r.csv";
        // old.csv is made longer than the export, so any old bytes left past the new end would
        // make the comparison fail.
        QTest::newRow("over an existing file") << QStringList{"osoby.dbf", "--out", "old.csv"} << "old.csv";
    }
    void writes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        const ExportSamples samples;
        const QDir dir(samples.folder().dir().path());
        writeFileBytes(dir.filePath(QStringLiteral("old.csv")),
                       "older content that is longer than the export");
        // The program holds the table while the tool reads it.
        Table held(dir.filePath(arguments.filter(QStringLiteral(".dbf")).first()));
        held.open();

        const ToolRun run = runExport(arguments, dir.path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QByteArray expected = exported(held.filePath());
        // Every export starts with the UTF-8 byte order mark.
        QVERIFY(expected.startsWith("\xEF\xBB\xBF"));
        if (out == QLatin1String("-")) {
            QCOMPARE(run.out, expected);
        } else {
            // Writing to a file leaves standard output empty.
            QCOMPARE(run.out, QByteArray());
            QCOMPARE(fileBytes(dir.filePath(out)), expected);
        }
    }

    void refuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        // Argument errors exit with 2 and the usage text. Errors about files exit with 1 and a
        // message prefixed with the tool's name.
        const QString usage = QStringLiteral("usage: dorvane-tables");
        QTest::newRow("no table") << QStringList{} << 2 << usage;
        QTest::newRow("--out without its file") << QStringList{"osoby.dbf", "--out"} << 2 << usage;
        QTest::newRow("two tables") << QStringList{"osoby.dbf", "grupa.dbf"} << 2 << usage;
        QTest::newRow("two --out") << QStringList{"osoby.dbf", "--out", "a.csv", "--out", "b.csv"} << 2
                                   << usage;
        QTest::newRow("unknown option") << QStringList{"osoby.dbf", "--in"} << 2 << usage;
        QTest::newRow("missing table")
            << QStringList{"none.dbf"} << 1 << "dorvane-tables: Table none.dbf does not exist.\n";
        // nomemo.dbf is a copy of the users table made without its memo file; the operating
        // system's reason follows the prefix.
        QTest::newRow("memo file missing")
            << QStringList{"nomemo.dbf"} << 1 << "dorvane-tables: nomemo.dbf cannot be opened: ";
        // old.csv holds "not a table" in this test, so reading it as a table fails.
        QTest::newRow("not a table") << QStringList{"old.csv"} << 1 << "dorvane-tables: ";
        // The message shows the tool first creates a temporary file beside the target, which fails
        // when the target's folder is missing.
        QTest::newRow("folder of the file missing") << QStringList{"osoby.dbf", "--out", "missing/u.csv"} << 1
                                                    << "dorvane-tables: Cannot create a temporary file beside ";
        // Never onto a table or memo file, by any name.
        const QString ontoTable = QStringLiteral("dorvane-tables: The export is not written to %1: a file ending "
                                                 "in .dbf or .dbt is a table or its memo file, and an export "
                                                 "never replaces a table.\n");
        // The refusal goes by the name's ending in any letter case, so it covers SPRZET.DBF and
        // even new.dbf.
        for (const char *target : {"grupa.dbf", "osoby.dbf", "osoby.dbt", "sprzet.dbt", "SPRZET.DBF", "new.dbf"})
            QTest::addRow("onto %s", target) << QStringList{"osoby.dbf", "--out", target} << 1
                                             << ontoTable.arg(QLatin1String(target));
        // link.csv is made in refuses as a link to osoby.dbf, so a .csv name is refused when the
        // file it points to is a table.
        QTest::newRow("onto a link to a table")
            << QStringList{"grupa.dbf", "--out", "link.csv"} << 1
            << "dorvane-tables: The export is not written to link.csv: it is the table file osoby.dbf, and an "
               "export never replaces a table.\n";
    }
    // Refused with the message on standard error, nothing on standard output and no file left.
    void refuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        const ExportSamples samples;
        const QDir dir(samples.folder().dir().path());
        // The "not a table" row reads this file as a table.
        writeFileBytes(dir.filePath(QStringLiteral("old.csv")), "not a table");
        QVERIFY(QFile::copy(samples.folder().users(), dir.filePath(QStringLiteral("nomemo.dbf"))));
        QVERIFY(QFile::link(QStringLiteral("osoby.dbf"), dir.filePath(QStringLiteral("link.csv"))));
        // Hidden entries are included, so a temporary file left behind would change the listing.
        const QStringList before = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QHash<QString, QByteArray> bytes;
        for (const QString &name : before)
            bytes.insert(name, fileBytes(dir.filePath(name)));

        const ToolRun run = runExport(arguments, dir.path());
        QCOMPARE(run.exitCode, exitCode);
        // Only the start is compared, because some messages go on with the operating system's
        // reason.
        QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
        QCOMPARE(run.out, QByteArray());
        // The same names before and after: no file created, and none left by the tool.
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        for (const QString &name : before)
            QVERIFY2(fileBytes(dir.filePath(name)) == bytes.value(name), qPrintable(name));
    }
};

// The tests run the tool as a separate process and need no widgets.
QTEST_GUILESS_MAIN(TestExportCommand)
#include "TestExportCommand.moc"
