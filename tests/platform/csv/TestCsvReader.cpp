// CSV files as spreadsheets save them, read back field by field with the line each record starts on.
#include "platform/csv/CsvReader.h"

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

class TestCsvReader : public QObject {
    Q_OBJECT

private slots:
    void readsRecords_data();
    void readsRecords();
    void stopsAtFault_data();
    void stopsAtFault();
};

void TestCsvReader::readsRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("comma, CR LF, BOM") << QByteArray("\xEF\xBB\xBFSURNAME,NAME\r\nNowak,Anna\r\n") << ","
                                       << "UTF-8" << QStringList{"1:SURNAME|NAME", "2:Nowak|Anna"};
    QTest::newRow("semicolon, LF, no BOM, no final break")
        << QByteArray("SURNAME;NAME;INFO\nNowak;Anna, Maria;x") << ";"
        << "UTF-8" << QStringList{"1:SURNAME|NAME|INFO", "2:Nowak|Anna, Maria|x"};
    QTest::newRow("separator counted outside quotes only") << QByteArray("\"A;B;C\",D\n1,2\n") << ","
                                                           << "UTF-8" << QStringList{"1:A;B;C|D", "2:1|2"};
    QTest::newRow("quoted separators, doubled quotes, line breaks")
        << QByteArray("A,B,C\r\n\"Nowak, Jan\",\"say \"\"hi\"\"\",\"one\r\ntwo\nthree\"\r\nnext,,\r\n") << ","
        << "UTF-8" << QStringList{"1:A|B|C", "2:Nowak, Jan|say \"hi\"|one\r\ntwo\nthree", "5:next||"};
    QTest::newRow("quote inside an unquoted field stands") << QByteArray("A,B\n5\" disk,x\n") << ","
                                                           << "UTF-8" << QStringList{"1:A|B", "2:5\" disk|x"};
    QTest::newRow("empty lines skipped, lone CR") << QByteArray("A\r\n\r\nB\rC\n\n") << ","
                                                  << "UTF-8" << QStringList{"1:A", "3:B", "4:C"};
    QTest::newRow("quoted empty and last empty field") << QByteArray("A,B\n\"\",\n") << ","
                                                       << "UTF-8" << QStringList{"1:A|B", "2:|"};
    QTest::newRow("Windows-1250") << QByteArray("NAZWISKO;IMI\xCA\n\xA3\xF3\x64\x9F;\x8Cwi\xEAty\n") << ";"
                                  << "Windows-1250"
                                  << QStringList{QStringLiteral("1:NAZWISKO|IMIĘ"),
                                                 QStringLiteral("2:Łódź|Święty")};
    QTest::newRow("UTF-8 Polish letters")
        << QStringLiteral("NAZWISKO;IMIĘ\nŁódź;Święty\n").toUtf8() << ";"
        << "UTF-8" << QStringList{QStringLiteral("1:NAZWISKO|IMIĘ"), QStringLiteral("2:Łódź|Święty")};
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

QTEST_GUILESS_MAIN(TestCsvReader)
#include "TestCsvReader.moc"
