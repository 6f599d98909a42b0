// Tables to CSV: the RIGHTS column's reader ranges, and every kind of table read back by Python's csv
// module and by LibreOffice.
#include "ExportSamples.h"
#include "exchange/TableExport.h"
#include "platform/csv/CsvWriter.h"
#include "records/ReaderRanges.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestTableExport : public QObject {
    Q_OBJECT
private slots:
    void readerRanges_data()
    {
        // Runs of two or more neighbouring readers become "a-b", and singles stay alone. The input
        // is sorted and repeats are dropped first, so {96, 2, 1, 2, 3} becomes 1, 2, 3, 96 and
        // then "1-3,96".
        QTest::addColumn<QList<int>>("readers");
        QTest::addColumn<QString>("text");
        QList<int> all;
        for (int reader = 1; reader <= 96; ++reader)
            all.append(reader);
        QTest::newRow("none") << QList<int>{} << "";
        QTest::newRow("one") << QList<int>{7} << "7";
        QTest::newRow("two neighbours") << QList<int>{1, 2} << "1-2";
        QTest::newRow("runs and singles") << QList<int>{1, 2, 3, 10, 96} << "1-3,10,96";
        QTest::newRow("no neighbours") << QList<int>{1, 3, 5} << "1,3,5";
        QTest::newRow("run at the end") << QList<int>{5, 94, 95, 96} << "5,94-96";
        QTest::newRow("unsorted, repeated") << QList<int>{96, 2, 1, 2, 3} << "1-3,96";
        QTest::newRow("all") << all << "1-96";
    }
    void readerRanges()
    {
        QFETCH(QList<int>, readers);
        QFETCH(QString, text);
        // The global scope picks the library function over this slot of the same name.
        QCOMPARE(::readerRanges(readers), text);
    }

    void readBackByPython_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("users") << "osoby.dbf" << ExportSamples::usersRows();
        QTest::newRow("groups: RIGHTS for P1..P96") << "grupa.dbf" << ExportSamples::groupsRows();
        QTest::newRow("readers") << "sprzet.dbf" << ExportSamples::readersRows();
        QTest::newRow("another table: date, decimals, unset logical")
            << "visits.dbf" << ExportSamples::otherRows();
    }
    void readBackByPython()
    {
        QFETCH(QString, fileName);
        QFETCH(QList<QStringList>, rows);
        // The Python reader is the check, so without python3 the row is skipped, not failed.
        if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
            QSKIP("python3 is not installed");
        const ExportSamples samples;
        csv::Writer writer;
        // exportTable returns the number of records written, without the header: 5 live users, not
        // 6 stored.
        QCOMPARE(exchange::exportTable(samples.folder().path(fileName), writer), rows.size() - 1);
        const QString csvPath = samples.folder().path(QStringLiteral("out.csv"));
        writer.save(csvPath);
        const PythonCsv read = readWithPython(csvPath);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        // The file must start with a byte order mark for the reader to report one.
        QVERIFY(read.byteOrderMark);
        // Every cell must come back exactly, including line breaks, quotes, commas and the
        // guarding apostrophes.
        QCOMPARE(read.rows, rows);
    }

    // LibreOffice Calc opens the file with its import defaults (formulas evaluated) but told the
    // character set, and gets every text back: a text that looks like a formula stays text.
    void readBackByLibreOffice_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("users") << "osoby.dbf" << ExportSamples::usersRows();
        QTest::newRow("groups") << "grupa.dbf" << ExportSamples::groupsRows();
    }
    void readBackByLibreOffice()
    {
        QFETCH(QString, fileName);
        QFETCH(QList<QStringList>, rows);
        // soffice is looked up on the PATH.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed (the test command installs libreoffice-calc-nogui)");
        const ExportSamples samples;
        csv::Writer writer;
        exchange::exportTable(samples.folder().path(fileName), writer);
        // Input, output and LibreOffice's profile all live in this directory, which is removed at
        // the end.
        QTemporaryDir work;
        const QString csvPath = work.filePath(QStringLiteral("in.csv"));
        writer.save(csvPath);
        // Comma, double quote, UTF-8 (76), from line 1, in and out.
        const QString options = QStringLiteral("44,34,76,1");
        QProcess convert;
        convert.setWorkingDirectory(work.path());
        // The user installation is set inside the work directory, so the conversion does not use
        // the operator's own LibreOffice profile.
        convert.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + work.filePath("profile"),
                                QStringLiteral("--headless"),
                                QStringLiteral("--infilter=Text - txt - csv (StarCalc):") + options,
                                QStringLiteral("--convert-to"),
                                QStringLiteral("csv:Text - txt - csv (StarCalc):") + options,
                                QStringLiteral("--outdir"), work.filePath(QStringLiteral("out")), csvPath});
        // The exit code is not checked. A failed conversion shows up as a read error, reported
        // together with LibreOffice's standard error.
        QVERIFY(convert.waitForFinished(120000));
        // The converted file keeps the input's name in the out folder. Any line end is accepted
        // because LibreOffice may end lines with LF alone.
        const PythonCsv read = readWithPython(work.filePath(QStringLiteral("out/in.csv")), true);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error + QString::fromUtf8(convert.readAllStandardError())));
        QCOMPARE(read.rows.size(), rows.size());
        for (qsizetype row = 0; row < rows.size(); ++row) {
            for (qsizetype column = 0; column < rows[row].size(); ++column) {
                // LibreOffice writes its own line ends inside cells and trims nothing else.
                QString cell = rows[row][column];
                cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                // value() gives an empty string for a column LibreOffice did not write, so a
                // dropped trailing empty cell still equals the expected empty one.
                QCOMPARE(read.rows[row].value(column).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                         cell);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestTableExport)
#include "TestTableExport.moc"
