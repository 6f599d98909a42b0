// CSV files as spreadsheets save them, read back field by field with the line each record starts on.
#include "platform/csv/CsvReader.h"
#include "platform/csv/CsvWriter.h"

#include <QTest>

namespace {

// A record as "line:field|field|...", a compact form for the tables below.
QStringList shown(const csv::Document &document)
{
    QStringList records;
    for (const csv::Record &record : document.records)
        records << QStringLiteral("%1:%2").arg(record.line).arg(record.fields.join(QLatin1Char('|')));
    return records;
}

} // namespace

// The slots are declared here and defined below the class; each *_data slot fills the table that
// the slot of the same name runs once per row.
class TestCsvReader : public QObject {
    Q_OBJECT

private slots:
    void readsRecords_data();
    void readsRecords();
    void stopsAtFault_data();
    void stopsAtFault();
    void formulaGuardComesOffAgain_data();
    void formulaGuardComesOffAgain();
};

// The columns hold the file bytes, the separator and encoding the reader should detect, and the
// records in the form produced by shown.
void TestCsvReader::readsRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("records");

    // The BOM is not part of the first field, and CR LF ends each record.
    QTest::newRow("comma, CR LF, BOM") << QByteArray("\xEF\xBB\xBFSURNAME,NAME\r\nNowak,Anna\r\n") << ","
                                       << "UTF-8" << QStringList{"1:SURNAME|NAME", "2:Nowak|Anna"};
    // With the semicolon detected, the comma in "Anna, Maria" is ordinary text; the last record
    // needs no line break.
    QTest::newRow("semicolon, LF, no BOM, no final break")
        << QByteArray("SURNAME;NAME;INFO\nNowak;Anna, Maria;x") << ";"
        << "UTF-8" << QStringList{"1:SURNAME|NAME|INFO", "2:Nowak|Anna, Maria|x"};
    // The first line holds two semicolons, but inside quotes, and one comma outside them, so the
    // comma is chosen.
    QTest::newRow("separator counted outside quotes only") << QByteArray("\"A;B;C\",D\n1,2\n") << ","
                                                           << "UTF-8" << QStringList{"1:A;B;C|D", "2:1|2"};
    QTest::newRow("quoted separators, doubled quotes, line breaks")
        << QByteArray("A,B,C\r\n\"Nowak, Jan\",\"say \"\"hi\"\"\",\"one\r\ntwo\nthree\"\r\nnext,,\r\n") << ","
        << "UTF-8" << QStringList{"1:A|B|C", "2:Nowak, Jan|say \"hi\"|one\r\ntwo\nthree", "5:next||"};
    QTest::newRow("quote inside an unquoted field stands") << QByteArray("A,B\n5\" disk,x\n") << ","
                                                           << "UTF-8" << QStringList{"1:A|B", "2:5\" disk|x"};
    QTest::newRow("empty lines skipped, lone CR") << QByteArray("A\r\n\r\nB\rC\n\n") << ","
                                                  << "UTF-8" << QStringList{"1:A", "3:B", "4:C"};
    // "" gives an empty field, and the trailing comma gives another one.
    QTest::newRow("quoted empty and last empty field") << QByteArray("A,B\n\"\",\n") << ","
                                                       << "UTF-8" << QStringList{"1:A|B", "2:|"};
    // The same words as the UTF-8 row below, in single-byte form; the reader reports Windows-1250
    // and yields the same text.
    QTest::newRow("Windows-1250") << QByteArray("NAZWISKO;IMI\xCA\n\xA3\xF3\x64\x9F;\x8Cwi\xEAty\n") << ";"
                                  << "Windows-1250"
                                  << QStringList{QStringLiteral("1:NAZWISKO|IMIĘ"),
                                                 QStringLiteral("2:Łódź|Święty")};
    QTest::newRow("UTF-8 Polish letters")
        << QStringLiteral("NAZWISKO;IMIĘ\nŁódź;Święty\n").toUtf8() << ";"
        << "UTF-8" << QStringList{QStringLiteral("1:NAZWISKO|IMIĘ"), QStringLiteral("2:Łódź|Święty")};
    // An empty file gives no records and no error, and still reports the comma and UTF-8.
    QTest::newRow("empty file") << QByteArray() << ","
                                << "UTF-8" << QStringList{};
}

void TestCsvReader::readsRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(QString, encoding);
    QFETCH(QStringList, records);
    const csv::Document document = csv::read(bytes);
    QCOMPARE(document.error, QString());
    QCOMPARE(document.errorLine, 0);
    QCOMPARE(QString(document.separator), separator);
    QCOMPARE(document.encoding, encoding);
    QCOMPARE(shown(document), records);
}

// The records before the fault are kept; errorLine is the line where an unclosed quote opened, or
// the line that holds text after a closing quote.
void TestCsvReader::stopsAtFault_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("errorLine");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("records"); // read before the fault

    QTest::newRow("quote never closed")
        << QByteArray("A,B\n1,2\n3,\"open\nstill open\n") << 3
        << "a field that opens with a double quote is never closed" << QStringList{"1:A|B", "2:1|2"};
    QTest::newRow("text after closing quote")
        << QByteArray("A,B\n\"one\ntwo\"x,2\n") << 3
        << "text follows the closing double quote of a field; a double quote inside a quoted field is "
           "written twice"
        << QStringList{"1:A|B"};
}

void TestCsvReader::stopsAtFault()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, errorLine);
    QFETCH(QString, error);
    QFETCH(QStringList, records);
    const csv::Document document = csv::read(bytes);
    QCOMPARE(document.errorLine, errorLine);
    QCOMPARE(document.error, error);
    QCOMPARE(shown(document), records);
}


// A text a spreadsheet would take for a formula is written with an apostrophe in front (and one more
// in front of apostrophes that precede such a text), and reading takes exactly that one off again.
void TestCsvReader::formulaGuardComesOffAgain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("equals") << "=1+1" << QByteArray("'=1+1");
    QTest::newRow("plus") << "+48 600" << QByteArray("'+48 600");
    QTest::newRow("minus") << "-2" << QByteArray("'-2");
    QTest::newRow("at") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
    QTest::newRow("tab") << "\tx" << QByteArray("'\tx");
    // A CR forces quoting, and the apostrophe goes inside the quotes.
    QTest::newRow("carriage return, quoted") << "\rx" << QByteArray("\"'\rx\"");
    // A comma forces quoting as well, and the guard still goes first inside the quotes.
    QTest::newRow("quoted for its comma") << "=A1,B1" << QByteArray("\"'=A1,B1\"");
    // Text that already starts with an apostrophe before a formula sign gets one more, so reading
    // gives back the original apostrophe.
    QTest::newRow("guarded already") << "'=2+2" << QByteArray("''=2+2");
    // Apostrophes before text that is not a formula are left alone, and so are apostrophes alone.
    QTest::newRow("apostrophe before text") << "'plain" << QByteArray("'plain");
    QTest::newRow("apostrophes only") << "''" << QByteArray("''");
    QTest::newRow("inside") << "a=b-c" << QByteArray("a=b-c");
    // A leading blank leaves the text unguarded but quoted.
    QTest::newRow("leading blank") << " =x" << QByteArray("\" =x\"");
    // An empty text adds no bytes at all.
    QTest::newRow("empty") << "" << QByteArray();
}

void TestCsvReader::formulaGuardComesOffAgain()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    QByteArray line;
    csv::appendField(line, text.toUtf8());
    QCOMPARE(line, field);
    // A header line comes first, so the field under test is the only field of the second record.
    const csv::Document document = csv::read("A\r\n" + line + "\r\n");
    // value(0) gives an empty string if the record is missing, so a bad read fails the comparison
    // instead of crashing.
    const QString read = document.records.size() > 1 ? document.records[1].fields.value(0) : QString();
    QCOMPARE(csv::withoutFormulaGuard(read), text);
}

QTEST_GUILESS_MAIN(TestCsvReader)
#include "TestCsvReader.moc"
