// Reading real tables of other writers, byte-exact round trips, damaged files and the
// dorvane-tables tool.
#include "TableFixture.h"
#include "common/TestSupport.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/CodePage.h"
#include "platform/dbase/FieldCodec.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbase/TableStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

namespace {

// One row of a summary's field table: the field name, its type letter as text, its length and its
// decimals, filled from a line of exactly four space-separated words.
struct SummaryField {
    QString name;
    QString type;
    int length;
    int decimals;
};

// The field list and record count of a *_summary.txt beside a sample.
QList<SummaryField> summaryFields(const QString &path, int *records)
{
    // An unreadable summary gives an empty list and leaves *records as the caller set it, so the
    // caller's emptiness check is what fails.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QList<SummaryField> fields;
    bool inFields = false;
    for (const QString &line : lines) {
        // Any line starting "Records:" sets the count from the text after its first colon, and a
        // later such line wins. Text that is not a number gives 0.
        if (line.startsWith(QLatin1String("Records:")))
            *records = line.section(QLatin1Char(':'), 1).trimmed().toInt();
        // The dashes line only starts the field table and is not parsed itself. Lines above it
        // never become fields, even when they have four words.
        if (line.startsWith(QLatin1String("-----"))) {
            inFields = true;
            continue;
        }
        // Inside the table, lines that do not have exactly four words, such as blank or trailing
        // lines, are skipped. A length or decimals column that is not a number becomes 0.
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (inFields && parts.size() == 4)
            fields.append({parts[0], parts[1], parts[2].toInt(), parts[3].toInt()});
    }
    return fields;
}

// DORVANE_BIN_DIR is a string macro set at build time and joined to the literal, so the tool is
// run from the build's binary folder.
QString toolPath()
{
    return QStringLiteral(DORVANE_BIN_DIR "/dorvane-tables");
}

// Outcome of one run of the tool: its exit code, with -1 for an abnormal end, and its whole stdout
// and stderr decoded as UTF-8.
struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

// Waits up to 60 seconds. A crash is reported as exit code -1, which can never equal the 0, 1 or 2
// the tests expect. Output is read only after the wait, so it holds everything the tool printed.
ToolRun runTool(const QStringList &arguments)
{
    QProcess process;
    process.start(toolPath(), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Our users table with three users and memos, closed.
void makeUsers(const TableFolder &folder)
{
    // The surnames S1, S2 and S3 match the record numbers 1 to 3, which damage() checks to prove
    // no record moved or was lost.
    auto table = usersWith(folder, 0);
    addUser(*table, {1, QStringLiteral("S1"), {}, {}, 0, QStringLiteral("memo one")});
    addUser(*table, {2, QStringLiteral("S2"), {}, {}, 0, QStringLiteral("memo two")});
    addUser(*table, {3, QStringLiteral("S3"), {}, {}, 0, QStringLiteral("memo three")});
}

void setCount(QByteArray &bytes, quint32 count)
{
    // The record count is the 32-bit little-endian value at header bytes 4..7. Only the count
    // changes and the records stay, so the header and the file can be made to disagree.
    qToLittleEndian<quint32>(count, bytes.data() + 4);
}

int headerLength(const QByteArray &bytes)
{
    // The header length is the 16-bit little-endian value at bytes 8..9, so the bytes must hold at
    // least 10.
    return qFromLittleEndian<quint16>(bytes.constData() + 8);
}

int recordLength(const QByteArray &bytes)
{
    // The record length is the 16-bit little-endian value at bytes 10..11. Each record starts at
    // headerLength + (n - 1) * recordLength.
    return qFromLittleEndian<quint16>(bytes.constData() + 10);
}

// Puts text into the memo pointer of a record (1-based) of our users table.
void setInfoPointer(QByteArray &bytes, int record, const QByteArray &pointer)
{
    // INFO is the sixth field: 1 + 5 + 40 + 40 + 40 + 3 = offset 129.
    const int offset = headerLength(bytes) + (record - 1) * recordLength(bytes) + 129;
    // The pointer is right-justified in the 10-byte field with spaces. For example, "999" becomes
    // seven spaces and then "999", written over record 2 at headerLength + recordLength + 129.
    bytes.replace(offset, 10, pointer.rightJustified(10, ' '));
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a _data twin runs once for each row that
// twin adds, reading the row's columns through QFETCH and QTEST.
class TestTableFiles : public QObject {
    Q_OBJECT

private slots:
    void samplesMatchTheirSummaries_data();
    void samplesMatchTheirSummaries();
    void sampleRecordValues();
    void foxProTablesRefused_data();
    void foxProTablesRefused();
    void versionByte84ReadsAsItsMemoFileShows_data();
    void versionByte84ReadsAsItsMemoFileShows();
    void rewritingEveryRecordKeepsEveryByte_data();
    void rewritingEveryRecordKeepsEveryByte();
    void decodedFieldsEncodeToTheSameBytes_data();
    void decodedFieldsEncodeToTheSameBytes();
    void newTablesMatchGolden();
    void damage_data();
    void damage();
    void uncountedRecordIsOverwrittenByTheNextAppend();
    void memoHeaderNextBlockIsNotTrusted_data();
    void memoHeaderNextBlockIsNotTrusted();
    void memoFileCutWhileOpen_data();
    void memoFileCutWhileOpen();
    void dbase4MemoKeepsEndMarkCharacters();
    void foreignDbase4MemoCounts_data();
    void foreignDbase4MemoCounts();
    void languageDriverChoosesCodePage_data();
    void languageDriverChoosesCodePage();
    void toolCreateRefusesExistingTables();
    void toolDumpsEverySample();
    void toolDumpKeepsItsBytes_data();
    void toolDumpKeepsItsBytes();
};

// Each row names a sample by base name, so both its .dbf and its _summary.txt can be found, and
// gives the code page the table must choose.
void TestTableFiles::samplesMatchTheirSummaries_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("codePage");
    // These record no language driver (byte 00): read as this installation's code page.
    QTest::newRow("dBASE III") << "dbase_03"
                               << "Windows-1250";
    QTest::newRow("dBASE III memo") << "dbase_83"
                                    << "Windows-1250";
    QTest::newRow("dBASE IV memo") << "dbase_8b"
                                   << "Windows-1250";
    QTest::newRow("UTF-8 under driver F0") << "dbase_03_cyrillic"
                                           << "UTF-8";
}

// Compares each sample's header with its summary and then decodes every field of every record.
void TestTableFiles::samplesMatchTheirSummaries()
{
    QFETCH(QString, sample);
    // The count starts at -1, so a summary without a Records line cannot match any real row count.
    int records = -1;
    const QList<SummaryField> expected =
        summaryFields(testDataPath(QStringLiteral("dbase/%1_summary.txt").arg(sample)), &records);
    QVERIFY(!expected.isEmpty());
    // The sample is opened read-only where it lies, since nothing is written.
    dbf::TableStore store(testDataPath(QStringLiteral("dbase/%1.dbf").arg(sample)));
    store.open(dbf::DbfFile::Mode::ReadOnly);
    QTEST(store.codePage().name(), "codePage");
    QCOMPARE(store.rowCount(), records);
    QCOMPARE(store.fieldCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // The store numbers fields from 1 and the summary list from 0, hence i + 1.
        const dbf::FieldDef &field = store.field(i + 1);
        QCOMPARE(field.name, expected[i].name);
        // The FieldType value is the type letter's character code, so casting it to char gives the
        // letter to compare with the summary's text.
        QCOMPARE(QString(QLatin1Char(static_cast<char>(field.type))), expected[i].type);
        QCOMPARE(field.length, expected[i].length);
        QCOMPARE(field.decimals, expected[i].decimals);
    }
    // Every value of every record reads.
    for (int row = 0; row < store.rowCount(); ++row) {
        // The decoded value is thrown away. The loop only proves that no value throws, since any
        // exception fails the test.
        for (int position = 1; position <= store.fieldCount(); ++position)
            store.value(store.record(row), position);
    }
}

// Checks decoded values against known records of each sample. Field positions are 1-based and
// record indexes 0-based.
void TestTableFiles::sampleRecordValues()
{
    // Values as listed in dbase_83_record_0.yml / _record_9.yml and read from the other samples.
    dbf::TableStore d83(testDataPath(QStringLiteral("dbase/dbase_83.dbf")));
    d83.open(dbf::DbfFile::Mode::ReadOnly);
    // record() gives a pointer to a record's raw bytes, and value() decodes one field from those
    // bytes.
    const char *r0 = d83.record(0);
    QCOMPARE(d83.value(r0, 1), QVariant(qlonglong(87)));
    QCOMPARE(d83.value(r0, 6), QVariant(QStringLiteral("1")));
    QCOMPARE(d83.value(r0, 7), QVariant(QStringLiteral("Assorted Petits Fours")));
    // A numeric field with no value reads here as 0.0, a double and not an integer.
    QCOMPARE(d83.value(r0, 10), QVariant(0.0));
    QVERIFY(
        d83.value(r0, 12).toString().startsWith(QLatin1String("Our Original assortment...a little taste of "
                                                              "heaven for everyone.  Let us\r\nselect")));
    QVERIFY(d83.value(r0, 12).toString().endsWith(QLatin1String("Plum Squares, Milk chocolate squares, and "
                                                                "Raspberry Blanc.")));
    // The double is compared exactly, so the decimal text in the file must decode to the same
    // double that 5.51 does.
    QCOMPARE(d83.value(r0, 13), QVariant(5.51));
    QCOMPARE(d83.value(r0, 14), QVariant(true));
    const char *r9 = d83.record(9);
    QCOMPARE(d83.value(r9, 6), QVariant(QStringLiteral("AB01")));
    QCOMPARE(d83.value(r9, 10), QVariant(37.95));
    QVERIFY(d83.value(r9, 12).toString().endsWith(QLatin1String("Presented in a gift tin.  (3lbs. 4oz)")));
    QCOMPARE(d83.value(r9, 14), QVariant(false));

    // The same table without its memo file: other fields read, the memo fails by name.
    dbf::TableStore missing(testDataPath(QStringLiteral("dbase/dbase_83_missing_memo.dbf")));
    // By default a missing memo file stops the open. The Tolerate policy opens the table anyway,
    // and only reading a memo field then throws.
    QVERIFY_THROWS_EXCEPTION(PlatformError, missing.open(dbf::DbfFile::Mode::ReadOnly));
    missing.open(dbf::DbfFile::Mode::ReadOnly, dbf::TableStore::MemoPolicy::Tolerate);
    QCOMPARE(missing.value(missing.record(0), 7), QVariant(QStringLiteral("Assorted Petits Fours")));
    try {
        // The error must name both the field (DESC) and the missing memo file, so the caller
        // learns which value and which file are at fault.
        missing.value(missing.record(0), 12);
        QFAIL("the memo must fail");
    } catch (const PlatformError &error) {
        QVERIFY2(error.message().contains(QLatin1String("DESC")) &&
                     error.message().contains(QLatin1String("dbase_83_missing_memo.dbt is missing")),
                 qPrintable(error.message()));
    }

    dbf::TableStore d8b(testDataPath(QStringLiteral("dbase/dbase_8b.dbf")));
    d8b.open(dbf::DbfFile::Mode::ReadOnly);
    // A dBASE IV date field decodes to a QDate.
    QCOMPARE(d8b.value(d8b.record(0), 3), QVariant(QDate(1970, 1, 1)));
    QCOMPARE(d8b.value(d8b.record(0), 6), QVariant(QStringLiteral("First memo\r\n")));
    QCOMPARE(d8b.value(d8b.record(1), 6), QVariant(QStringLiteral("Second memo")));
    // The count ends the text, not the leftovers of an older memo after it ("Eigth memomo").
    QCOMPARE(d8b.value(d8b.record(7), 6), QVariant(QStringLiteral("Eigth memo")));
    // The memo of the record at index 9 reads as an invalid QVariant, not as an empty string.
    QCOMPARE(d8b.value(d8b.record(9), 6), QVariant());

    dbf::TableStore cyr(testDataPath(QStringLiteral("dbase/dbase_03_cyrillic.dbf")));
    cyr.open(dbf::DbfFile::Mode::ReadOnly);
    // Under the UTF-8 driver, character fields decode as UTF-8, so Cyrillic text reads whole.
    QCOMPARE(cyr.value(cyr.record(0), 1), QVariant(QStringLiteral("Номер")));
    QCOMPARE(cyr.value(cyr.record(1), 2), QVariant(99.99));

    // Level 7: binary autoincrement, driver name; its memo file is not among the samples.
    dbf::TableStore d8c(testDataPath(QStringLiteral("dbase/dbase_8c.dbf")));
    // Tolerate lets this table open without its memo file, so only the non-memo fields are checked
    // here.
    d8c.open(dbf::DbfFile::Mode::ReadOnly, dbf::TableStore::MemoPolicy::Tolerate);
    // The level 7 driver name is kept as raw bytes in the header.
    QCOMPARE(d8c.header().driverName, QByteArray("DB437US0"));
    QCOMPARE(d8c.rowCount(), 10);
    QCOMPARE(d8c.value(d8c.record(0), 1), QVariant(qlonglong(1)));
    QCOMPARE(d8c.value(d8c.record(0), 2), QVariant(QStringLiteral("Clown Triggerfish")));
    QCOMPARE(d8c.value(d8c.record(9), 1), QVariant(qlonglong(10)));
}

// Both rows are Visual FoxPro tables, which must be refused whatever their code page.
void TestTableFiles::foxProTablesRefused_data()
{
    QTest::addColumn<QString>("sample");
    QTest::newRow("Mazovia") << "mazovia.dbf";
    QTest::newRow("Windows-1251") << "cp1251.dbf";
}

void TestTableFiles::foxProTablesRefused()
{
    QFETCH(QString, sample);
    QTemporaryDir dir;
    // Table is opened on a copy in a temporary directory. The expected message names the file by
    // its file name only.
    Table table(copyInto(testDataPath(QStringLiteral("dbase/") + sample), dir));
    try {
        // The open must throw. Reaching the QFAIL means the table was accepted.
        table.open();
        QFAIL("a Visual FoxPro table must be refused");
    } catch (const PlatformError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("%1 is a Visual FoxPro table (version byte 0x30), a format this "
                                "program does not open.")
                     .arg(sample));
    }
    // A refused open leaves the table closed.
    QVERIFY(!table.isOpen());
}

// Some writers mark a dBASE III or IV table with memo by 0x84: it reads as the same table marked
// 0x83 or 0x8B, memos included, the memo file's header telling which of the two it is.
void TestTableFiles::versionByte84ReadsAsItsMemoFileShows_data()
{
    // Each sample is a table with memos. Its .dbf is version-marked 0x84 below, and its memo file
    // decides how it reads.
    QTest::addColumn<QString>("sample");
    QTest::newRow("dBASE III memo") << "dbase_83";
    QTest::newRow("dBASE IV memo") << "dbase_8b";
}

void TestTableFiles::versionByte84ReadsAsItsMemoFileShows()
{
    QFETCH(QString, sample);
    QTemporaryDir dir;
    // Both the unmarked table and the marked copy get a memo file of their own base name beside
    // them.
    const QString original = copyInto(testDataPath(QStringLiteral("dbase/%1.dbf").arg(sample)), dir);
    copyInto(testDataPath(QStringLiteral("dbase/%1.dbt").arg(sample)), dir);
    const QString marked = copyInto(original, dir, QStringLiteral("marked.dbf"));
    copyInto(testDataPath(QStringLiteral("dbase/%1.dbt").arg(sample)), dir, QStringLiteral("marked.dbt"));
    QByteArray bytes = fileBytes(marked);
    // Only version byte 0 changes. The whole file is written back and closed before either table
    // opens.
    bytes[0] = char(0x84);
    QFile file(marked);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    Table expected(original);
    Table table(marked);
    expected.open();
    table.open();
    // Every value must equal the unmarked table's, with memos included.
    QCOMPARE(table.recordCount(), expected.recordCount());
    QVERIFY(table.recordCount() > 0);
    // Counts non-empty memos so the test fails if no memo was ever read through the 0x84 path.
    int memos = 0;
    for (int recNo = 1; recNo <= table.recordCount(); ++recNo) {
        for (int position = 1; position <= table.fieldCount(); ++position) {
            QCOMPARE(table.valueAt(recNo, position), expected.valueAt(recNo, position));
            if (table.fieldDef(position).type == dbf::FieldType::Memo &&
                !table.valueAt(recNo, position).toString().isEmpty())
                ++memos;
        }
    }
    QVERIFY(memos > 0);
}

// Five samples covering dBASE III, III with memo, IV with memo, level 7 and a UTF-8 table.
void TestTableFiles::rewritingEveryRecordKeepsEveryByte_data()
{
    QTest::addColumn<QString>("sample");
    QTest::newRow("dBASE III") << "dbase_03.dbf";
    QTest::newRow("dBASE III memo") << "dbase_83.dbf";
    QTest::newRow("dBASE IV memo") << "dbase_8b.dbf";
    QTest::newRow("level 7") << "dbase_8c.dbf";
    QTest::newRow("UTF-8") << "dbase_03_cyrillic.dbf";
}

void TestTableFiles::rewritingEveryRecordKeepsEveryByte()
{
    QFETCH(QString, sample);
    QTemporaryDir dir;
    const QString path = copyInto(testDataPath(QStringLiteral("dbase/") + sample), dir);
    // The memo name comes from the sample's base name, so "dbase_83.dbf" gives "dbase_83.dbt". It
    // is copied only if the sample has one, and Tolerate covers the tables that do not.
    const QString memo =
        testDataPath(QStringLiteral("dbase/") + QFileInfo(sample).completeBaseName() + ".dbt");
    if (QFile::exists(memo))
        copyInto(memo, dir);
    const QByteArray before = fileBytes(path);
    {
        // The store lives in its own block, so it is destroyed before the file is read back for
        // the comparison.
        dbf::TableStore store(path);
        store.open(dbf::DbfFile::Mode::ReadWrite, dbf::TableStore::MemoPolicy::Tolerate);
        for (int row = 0; row < store.rowCount(); ++row) {
            // Each record's raw bytes, recordLength of them, are stored back unchanged. Because
            // the whole file is compared, header bytes such as the update date and the count must
            // also come out as they were.
            const QByteArray record(store.record(row), store.header().recordLength);
            store.store(row, record, {}, dbf::FileWriter::standard());
        }
    }
    QCOMPARE(fileBytes(path), before);
}

void TestTableFiles::decodedFieldsEncodeToTheSameBytes_data()
{
    // Reuses the five sample rows of the rewrite test.
    rewritingEveryRecordKeepsEveryByte_data();
}

void TestTableFiles::decodedFieldsEncodeToTheSameBytes()
{
    // Every character, number, logical and date value read from another writer's table is written
    // back as the very bytes it was read from.
    QFETCH(QString, sample);
    // Reads the sample in place and read-only, since nothing is written to disk.
    dbf::TableStore store(testDataPath(QStringLiteral("dbase/") + sample));
    store.open(dbf::DbfFile::Mode::ReadOnly, dbf::TableStore::MemoPolicy::Tolerate);
    int compared = 0;
    for (int row = 0; row < store.rowCount(); ++row) {
        for (int position = 1; position <= store.fieldCount(); ++position) {
            const dbf::FieldDef &field = store.field(position);
            // The raw field bytes are taken before decoding, for the comparison with the
            // re-encoded form.
            const QByteArray raw = dbf::TableStore::fieldBytes(store.record(row), field).toByteArray();
            // Memo and general fields hold block pointers, not values, so they are not re-encoded.
            if (field.type == dbf::FieldType::Memo || field.type == dbf::FieldType::General)
                continue;
            // raw is one byte, so only T, F and blank logicals are compared. Other accepted
            // letters would come back in one of those three forms.
            if (field.type == dbf::FieldType::Logical && !QByteArray("TF ").contains(raw))
                continue; // Y, N, t, ? read as well but are written in the one form T / F / blank
            const QVariant value = store.value(store.record(row), position);
            QByteArray again;
            switch (field.type) {
            case dbf::FieldType::Character:
                again = dbf::codec::encodeCharacter(value.toString(), field.length, store.codePage()).bytes;
                break;
            case dbf::FieldType::Numeric:
            case dbf::FieldType::Float:
                // An invalid value is a blank number and must come back as field.length spaces. A
                // number with 0 decimals goes through the integer encoder, and any other through
                // the decimal encoder with the field's width and decimals.
                if (!value.isValid())
                    again = QByteArray(field.length, ' ');
                else if (field.decimals == 0)
                    again = dbf::codec::encodeInteger(value.toLongLong(), field).bytes;
                else
                    again = dbf::codec::encodeDecimal(value.toDouble(), field).bytes;
                break;
            case dbf::FieldType::Logical:
                again = dbf::codec::encodeLogical(value.isValid() ? std::optional<bool>(value.toBool())
                                                                  : std::nullopt);
                break;
            case dbf::FieldType::Date:
                again = dbf::codec::encodeDate(value.toDate());
                break;
            case dbf::FieldType::AutoIncrement:
                again = dbf::codec::encodeBinaryInteger(value.toLongLong());
                break;
            default:
                // A continue inside the switch moves on to the next field, so unhandled types are
                // neither compared nor counted.
                continue;
            }
            // The check comes after encoding. More than 15 characters of trimmed float text, sign
            // and point included, cannot pass through a double unchanged.
            if (field.type == dbf::FieldType::Float && raw.trimmed().size() > 15)
                continue; // more digits than a double keeps
            // The failure message gives the 1-based record number and both byte strings in hex.
            QVERIFY2(again == raw, qPrintable(QStringLiteral("record %1 field %2: '%3' became '%4'")
                                                  .arg(row + 1)
                                                  .arg(field.name, QString::fromLatin1(raw.toHex()),
                                                       QString::fromLatin1(again.toHex()))));
            // Counts real comparisons, so a sample whose fields were all skipped fails below.
            ++compared;
        }
    }
    // At least one field of some sample must have been compared.
    QVERIFY(compared > 0);
}

void TestTableFiles::newTablesMatchGolden()
{
    // tests/data/dbase holds the users table this sequence must produce, byte for byte, apart from
    // the date of the last update (bytes 1..3). Regenerate with DORVANE_WRITE_GOLDEN=1.
    TableFolder folder;
    {
        // Builds the users table in a fixed order. Any change to the writer's layout, padding or
        // memo placement shows up as a byte difference.
        auto table = usersWith(folder, 0);
        // A memo with CR LF and code page letters, a record with the largest ID and no memo, and a
        // 700-character memo that needs more than one 512-byte block.
        addUser(*table, {1, QStringLiteral("Kowalski"), QStringLiteral("Jan"), QStringLiteral("Group 1"), 0,
                         QStringLiteral("Łódź, pokój 12\r\nklucz u portiera")});
        addUser(*table, {65535,
                         QStringLiteral("Wiśniewska-Żak"),
                         QStringLiteral("Małgorzata"),
                         QStringLiteral("Lack of assignment!"),
                         16,
                         {}});
        addUser(*table,
                {3, QStringLiteral("Nowak"), QStringLiteral("Ewa"), {}, 2, QString(700, QLatin1Char('x'))});
        // setRecNo is 1-based, so the middle record is deleted and the golden table holds a
        // deletion flag between two live records.
        table->setRecNo(2);
        table->deleteRecord();
    }
    const QString golden = testDataPath(QStringLiteral("dbase/golden_osoby.dbf"));
    const QString goldenMemo = testDataPath(QStringLiteral("dbase/golden_osoby.dbt"));
    QByteArray dbf = fileBytes(folder.users());
    const QByteArray dbt = fileBytes(folder.path(QStringLiteral("osoby.dbt")));
    // With the variable set, the golden files are overwritten with this run's output first. The
    // comparison then passes trivially, so it proves something only when the variable is unset.
    if (qEnvironmentVariableIsSet("DORVANE_WRITE_GOLDEN")) {
        QDir().mkpath(QFileInfo(golden).path());
        writeFileBytes(golden, dbf);
        writeFileBytes(goldenMemo, dbt);
    }
    const QByteArray expected = fileBytes(golden);
    QVERIFY2(!expected.isEmpty(), "golden file missing");
    // The golden file's date bytes 1..3 are copied into ours, so the update date is the only part
    // left unchecked.
    dbf.replace(1, 3, expected.mid(1, 3));
    QCOMPARE(dbf, expected);
    QByteArray expectedMemo = fileBytes(goldenMemo);
    // The memo file has no date and is compared whole.
    QCOMPARE(dbt, expectedMemo);
}

void TestTableFiles::damage_data()
{
    // damage holds steps separated by "; ". checkExit is the exit code of the tool's check, and
    // checkSays is text its stdout must hold.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("openError"); // part of Table::open()'s message; empty when it opens
    QTest::addColumn<int>("records");       // records then read
    QTest::addColumn<int>("checkExit");
    QTest::addColumn<QString>("checkSays");

    // A count of 5 with 3 records present still opens and reads 3, but the check fails with exit
    // code 1.
    QTest::newRow("count above the records present")
        << "count 5"
        << "" << 3 << 1 << "header counts 5 records but only 3 are present";
    // The third record lies past a count of 2, so only 2 are read. The check only reports it and
    // exits 0.
    QTest::newRow("count below the records present")
        << "count 2"
        << "" << 2 << 0 << "1 uncounted record(s) after the last counted one are ignored";
    // Cutting 20 bytes removes the end mark and 19 bytes of record 3, which is dropped and
    // reported as cut short.
    QTest::newRow("partial last record") << "cut 20"
                                         << "" << 2 << 1 << "the last record is cut short";
    // With the count lowered first, the cut third record is uncounted, and its leftover bytes are
    // only reported as stray.
    QTest::newRow("partial uncounted record") << "count 2; cut 20"
                                              << "" << 2 << 0 << "stray byte(s)";
    // Cutting 1 byte removes only the end mark 1A.
    QTest::newRow("missing end mark") << "cut 1"
                                      << "" << 3 << 0 << "end mark (1A) after the last record is missing";
    // Record 2's memo pointer becomes 999, far past the three small memos in the memo file.
    QTest::newRow("memo pointer past the end")
        << "pointer 2 999"
        << "" << 3 << 1 << "record 2: osoby.dbf, field INFO: memo block 999 lies past the end of osoby.dbt";
    QTest::newRow("memo pointer not a number")
        << "pointer 1 12ab"
        << "" << 3 << 1 << "field INFO: the memo pointer '12ab' is not a block number";
    // damage() replaces this row's pointer and its expected check text with a pointer into the
    // middle of a memo.
    QTest::newRow("memo pointer into another memo") << "pointer 3 0"
                                                    << "" << 3 << 1 << "memo block 0 lies past the end";
    // With a record length of 100, GROUP, field 4, ends at 1 + 5 + 40 + 40 + 40 = 126, so the open
    // refuses the table.
    QTest::newRow("field extents past the record")
        << "reclen 100"
        << "osoby.dbf is damaged: field 4 (GROUP) ends at byte 126, past the record length 100" << 0 << 1
        << "past the record length 100";
    // The memo field's length byte becomes 9, while an M field must be 10.
    QTest::newRow("field length impossible for its type")
        << "desclen 6 9"
        << "osoby.dbf is damaged: field 6 (INFO) of type M has length 9 instead of 10" << 0 << 1
        << "of type M has length 9";
    // The memo file is deleted, so the default open fails.
    QTest::newRow("missing memo file") << "nomemo"
                                       << "osoby.dbf cannot be opened: The memo file osoby.dbt is missing."
                                       << 0 << 1 << "The memo file osoby.dbt is missing.";
    // "99" is parsed as hex, so the version byte becomes 0x99.
    QTest::newRow("unknown version byte")
        << "version 99"
        << "osoby.dbf is not a dBASE table this program knows: unknown version byte 0x99 (it reads 0x03, "
           "0x83, 0x84 and 0x8B of dBASE III and IV, and 0x04 and 0x8C of dBASE level 7)."
        << 0 << 1 << "unknown version byte 0x99";
    // 20 bytes are fewer than the 32-byte fixed header.
    QTest::newRow("header cut short")
        << "keep 20"
        << "shorter than a table header" << 0 << 1 << "shorter than a table header";
    // 225 = 32 header bytes + 6 field descriptors of 32 bytes + 1 end byte, which is more than the
    // 100 bytes kept.
    QTest::newRow("header length past the end")
        << "keep 100"
        << "header length 225 runs past the end of the file (100 bytes)" << 0 << 1 << "runs past the end";
    // The last header byte, which ends the field list, is overwritten.
    QTest::newRow("no end of the field list") << "noterminator"
                                              << "no end mark (0D)" << 0 << 1 << "no end mark (0D)";
}

// Damages a fresh three-user table, then checks the open, the reads and the tool's check.
void TestTableFiles::damage()
{
    QFETCH(QString, damage);
    QFETCH(QString, openError);
    QFETCH(int, records);
    TableFolder folder;
    makeUsers(folder);
    QByteArray bytes = fileBytes(folder.users());
    // Steps act in order on the bytes in memory. Only nomemo acts on the disk. The bytes go back
    // to the file once, after every step has run.
    for (const QString &step : damage.split(QStringLiteral("; "))) {
        const QStringList words = step.split(QLatin1Char(' '));
        // desclen n changes byte 32 + (n - 1) * 32 + 16, the length byte of descriptor n. version
        // parses its word as hex, and noterminator overwrites byte headerLength - 1.
        if (words[0] == QLatin1String("count"))
            setCount(bytes, words[1].toUInt());
        else if (words[0] == QLatin1String("cut"))
            bytes.chop(words[1].toInt());
        else if (words[0] == QLatin1String("keep"))
            bytes.truncate(words[1].toInt());
        else if (words[0] == QLatin1String("pointer"))
            setInfoPointer(bytes, words[1].toInt(), words[2].toLatin1());
        else if (words[0] == QLatin1String("reclen"))
            qToLittleEndian<quint16>(words[1].toUShort(), bytes.data() + 10);
        else if (words[0] == QLatin1String("desclen"))
            bytes[32 + (words[1].toInt() - 1) * 32 + 16] = static_cast<char>(words[2].toInt());
        else if (words[0] == QLatin1String("version"))
            bytes[0] = static_cast<char>(words[1].toInt(nullptr, 16));
        else if (words[0] == QLatin1String("nomemo"))
            QVERIFY(QFile::remove(folder.path(QStringLiteral("osoby.dbt"))));
        else if (words[0] == QLatin1String("noterminator"))
            bytes[headerLength(bytes) - 1] = 'X';
    }
    // Record 1's memo is rewritten to 2000 characters, so it spans several blocks, and record 3
    // then points at its second block. If record 1 points at block b, record 3 gets b + 1.
    if (damage == QLatin1String("pointer 3 0")) {
        // Record 3 points into the middle of record 1's long memo instead: not a memo start.
        Table table(folder.users());
        table.open();
        table.edit();
        table.fieldByName(QStringLiteral("INFO")).setAsString(QString(2000, QLatin1Char('m')));
        table.post();
        table.close();
        // The file is read again because Table rewrote it. This also drops the "pointer 3 0"
        // change made in memory above.
        bytes = fileBytes(folder.users());
        // Record 1's pointer sits at headerLength + 129 in the first record, as ten space-padded
        // digits.
        const int block = QByteArray(bytes.constData() + headerLength(bytes) + 129, 10).trimmed().toInt();
        setInfoPointer(bytes, 3, QByteArray::number(block + 1));
    }
    // For nomemo the table bytes are unchanged, and only the memo file is gone.
    writeFileBytes(folder.users(), bytes);

    Table table(folder.users());
    // The open must throw a message holding openError, or it must succeed when openError is empty.
    try {
        table.open();
        // Reached only after a successful open, which is wrong when the row expects an error.
        QVERIFY2(openError.isEmpty(), "the table must not open");
    } catch (const PlatformError &error) {
        QVERIFY2(!openError.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().contains(openError), qPrintable(error.message()));
    }
    // Also checked after a failed open, where the rows expect 0 records.
    QCOMPARE(table.recordCount(), records);
    if (table.isOpen()) {
        // Every field of the records read either reads or fails naming its table and field.
        for (int recNo = 1; recNo <= table.recordCount(); ++recNo) {
            table.setRecNo(recNo);
            // SURNAME Sn at record n shows that the records read are the right ones, in place.
            QCOMPARE(table.fieldByName(QStringLiteral("SURNAME")).asString(),
                     QStringLiteral("S%1").arg(recNo));
            try {
                // INFO may read or throw. It is not required to throw, but any error must name the
                // table and the field.
                table.fieldByName(QStringLiteral("INFO")).asString();
            } catch (const PlatformError &error) {
                QVERIFY(error.message().startsWith(QLatin1String("osoby.dbf, field INFO:")));
            }
        }
    }
    // The tool checks the same damaged file on disk.
    const ToolRun check = runTool({QStringLiteral("check"), folder.users()});
    QTEST(check.exitCode, "checkExit");
    QFETCH(QString, checkSays);
    // This row's table text was written for pointer 0, which the setup above replaced.
    if (damage == QLatin1String("pointer 3 0"))
        checkSays = QStringLiteral("does not start a memo");
    QVERIFY2(check.out.contains(checkSays), qPrintable(check.out + check.err));
}

void TestTableFiles::uncountedRecordIsOverwrittenByTheNextAppend()
{
    // What a crash between writing a record and counting it leaves: the record is ignored, and the
    // next append takes its place. A missing end mark is written again.
    TableFolder folder;
    makeUsers(folder);
    QByteArray bytes = fileBytes(folder.users());
    // The file now holds three records, a count of 2 and no end mark.
    setCount(bytes, 2);
    bytes.chop(1); // and no end mark
    writeFileBytes(folder.users(), bytes);
    {
        Table table(folder.users());
        table.open();
        QCOMPARE(table.recordCount(), 2);
        // The append must take the place of the uncounted record 3.
        addUser(table, {4, QStringLiteral("S4"), {}, {}, 0, QStringLiteral("memo four")});
    }
    const QByteArray after = fileBytes(folder.users());
    // The file grows by exactly one byte, the new end mark. Appending after the stray record would
    // have added recordLength + 1.
    QCOMPARE(after.size(), bytes.size() + 1);
    QVERIFY(after.endsWith('\x1A'));
    // The count at bytes 4..7 is now 3.
    QCOMPARE(qFromLittleEndian<quint32>(after.constData() + 4), 3u);
    Table table(folder.users());
    table.open();
    // The last record is the appended one, with its memo readable.
    table.last();
    QCOMPARE(table.fieldByName(QStringLiteral("SURNAME")).asString(), QStringLiteral("S4"));
    QCOMPARE(table.fieldByName(QStringLiteral("INFO")).asString(), QStringLiteral("memo four"));
    // The check finds nothing wrong after the append.
    QCOMPARE(runTool({QStringLiteral("check"), folder.users()}).exitCode, 0);
}

void TestTableFiles::memoHeaderNextBlockIsNotTrusted_data()
{
    // nextFree goes into the memo header's first four bytes. A value of 1 points at the first live
    // memo, and the other points far past the end of the file.
    QTest::addColumn<quint32>("nextFree");
    QTest::newRow("pointing at a live memo") << 1u;
    QTest::newRow("far past the end") << 0xFFFFFF00u;
}

void TestTableFiles::memoHeaderNextBlockIsNotTrusted()
{
    // A new memo always goes after everything in the memo file, whatever its header claims.
    QFETCH(quint32, nextFree);
    TableFolder folder;
    makeUsers(folder);
    const QString memoPath = folder.path(QStringLiteral("osoby.dbt"));
    QByteArray memo = fileBytes(memoPath);
    const qsizetype sizeBefore = memo.size();
    // Only the header's first four bytes change, and the memos stay as they were.
    qToLittleEndian<quint32>(nextFree, memo.data());
    writeFileBytes(memoPath, memo);
    {
        Table table(folder.users());
        table.open();
        addUser(table, {4, QStringLiteral("S4"), {}, {}, 0, QStringLiteral("memo four")});
    }
    // "memo four" fits one 512-byte block, so the file grows by exactly one block. Writing at the
    // claimed block would either overwrite memo one or leave the size wrong.
    QCOMPARE(QFileInfo(memoPath).size(), sizeBefore + 512);
    Table table(folder.users());
    table.open();
    const QStringList expected = {QStringLiteral("memo one"), QStringLiteral("memo two"),
                                  QStringLiteral("memo three"), QStringLiteral("memo four")};
    // All four memos read whole, so none was overwritten.
    for (int recNo = 1; recNo <= 4; ++recNo) {
        table.setRecNo(recNo);
        QCOMPARE(table.fieldByName(QStringLiteral("INFO")).asString(), expected[recNo - 1]);
    }
}

void TestTableFiles::memoFileCutWhileOpen_data()
{
    // Memo 1 fills blocks 1-10, memo 2 block 11, memo 3 block 12: the file spans two pages.
    QTest::addColumn<int>("keep");     // bytes of the .dbt left by the other program
    // For each row, memos 1 up to readable must read whole, and every later memo must throw.
    QTest::addColumn<int>("readable"); // memos 1..readable still read whole
    // 512 bytes keep only the header block. 4096 bytes stop inside memo 1, which ends at 11 * 512.
    // 12 * 512 + 4 leaves just 4 bytes of memo 3's block, so memos 1 and 2 stay whole.
    QTest::newRow("cut to the header") << 512 << 0;
    QTest::newRow("cut at a page boundary inside memo 1") << 4096 << 0;
    QTest::newRow("cut inside memo 3") << 12 * 512 + 4 << 2;
}

void TestTableFiles::memoFileCutWhileOpen()
{
    // Another program cuts the memo file shorter while the table is open: memos past the cut fail
    // naming the file (never a crash), and the table goes on working after a refresh.
    QFETCH(int, keep);
    QFETCH(int, readable);
    TableFolder folder;
    const QStringList memos = {QString(5000, QLatin1Char('a')), QStringLiteral("memo two"),
                               QStringLiteral("memo three")};
    {
        auto table = usersWith(folder, 0);
        for (int i = 0; i < 3; ++i)
            addUser(*table, {i + 1, QStringLiteral("S%1").arg(i + 1), {}, {}, 0, memos[i]});
    }
    const QString memoPath = folder.path(QStringLiteral("osoby.dbt"));
    // 13 blocks: the header block, 10 for memo 1, and one each for memos 2 and 3.
    QCOMPARE(QFileInfo(memoPath).size(), 13 * 512);

    Table table(folder.users());
    table.open();
    QFile memoFile(memoPath);
    // The file is truncated through its path while the Table keeps it open, as another program
    // would do.
    QVERIFY(memoFile.resize(keep));
    // SURNAME must always read, since only the memo file is cut. A memo either reads whole within
    // the readable range, or throws naming the table, the field and the memo file.
    const auto checkMemos = [&](int readableMemos) {
        for (int recNo = 1; recNo <= 3; ++recNo) {
            table.setRecNo(recNo);
            QCOMPARE(table.fieldByName(QStringLiteral("SURNAME")).asString(),
                     QStringLiteral("S%1").arg(recNo));
            try {
                const QString text = table.fieldByName(QStringLiteral("INFO")).asString();
                QVERIFY2(recNo <= readableMemos,
                         qPrintable(QStringLiteral("memo %1 read past the cut").arg(recNo)));
                QCOMPARE(text, memos[recNo - 1]);
            } catch (const PlatformError &error) {
                QVERIFY2(recNo > readableMemos, qPrintable(error.message()));
                QVERIFY2(error.message().startsWith(QLatin1String("osoby.dbf, field INFO:")) &&
                             error.message().contains(QLatin1String("osoby.dbt")),
                         qPrintable(error.message()));
            }
        }
    };
    checkMemos(readable);

    // Refreshed, the table reads the file as it is now, and a new memo goes after its end.
    table.refresh();
    QCOMPARE(table.recordCount(), 3);
    checkMemos(readable);
    table.setRecNo(3);
    // Record 3's new memo must go after the file's current end. Closing and reopening shows it
    // reads back.
    table.edit();
    table.fieldByName(QStringLiteral("INFO")).setAsString(QStringLiteral("memo three again"));
    table.post();
    table.close();
    table.open();
    table.setRecNo(3);
    QCOMPARE(table.fieldByName(QStringLiteral("INFO")).asString(), QStringLiteral("memo three again"));
}

void TestTableFiles::toolCreateRefusesExistingTables()
{
    QTemporaryDir dir;
    // A umask of 022 would leave the files readable by group and others. The test sets it so only
    // the tool itself can make them 0600, and restores the old mask right after the run.
    const mode_t previous = ::umask(022);
    ToolRun run = runTool({QStringLiteral("create"), dir.path()});
    ::umask(previous);
    QCOMPARE(run.exitCode, 0);
    // Personal data: the owner's only, whatever the umask.
    for (const char *name : {"osoby.dbf", "osoby.dbt", "grupa.dbf", "grupa.dbt", "sprzet.dbf", "sprzet.dbt"})
        QCOMPARE(QFile::permissions(dir.filePath(QLatin1String(name))) & 0x0777, QFile::Permissions(0x0600));
    // Each new table passes the tool's check.
    for (const char *name : {"osoby.dbf", "grupa.dbf", "sprzet.dbf"})
        QCOMPARE(runTool({QStringLiteral("check"), dir.filePath(QLatin1String(name))}).exitCode, 0);
    // One table is removed while the others stay. A second create must refuse because of them and
    // write nothing, not even the missing table.
    QFile::remove(dir.filePath(QStringLiteral("grupa.dbf")));
    const QByteArray users = fileBytes(dir.filePath(QStringLiteral("osoby.dbf")));
    run = runTool({QStringLiteral("create"), dir.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QLatin1String("already exists")), qPrintable(run.err));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("grupa.dbf")))); // nothing written half-way
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("osoby.dbf"))), users);
    // A folder that does not exist gives exit code 1, and an unknown command gives 2.
    QCOMPARE(runTool({QStringLiteral("create"), dir.filePath(QStringLiteral("none"))}).exitCode, 1);
    QCOMPARE(runTool({QStringLiteral("frobnicate"), dir.path()}).exitCode, 2);
}

void TestTableFiles::toolDumpsEverySample()
{
    // Every .dbf in the sample folder is dumped, and the folder must hold at least seven.
    const QStringList samples =
        QDir(testDataPath(QStringLiteral("dbase"))).entryList({QStringLiteral("*.dbf")});
    QVERIFY(samples.size() >= 7);
    for (const QString &sample : samples) {
        const ToolRun run =
            runTool({QStringLiteral("dump"), testDataPath(QStringLiteral("dbase/") + sample)});
        // The two Visual FoxPro samples must be refused with exit code 1.
        if (sample == QLatin1String("mazovia.dbf") || sample == QLatin1String("cp1251.dbf")) {
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(QLatin1String("Visual FoxPro")), qPrintable(run.err));
            continue;
        }
        QCOMPARE(run.exitCode, 0);
        // The dump is JSON lines: a header object first, then one object per record. In every
        // sample, record 1 is not deleted.
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() > 1, qPrintable(sample));
        QVERIFY(lines[0].startsWith(QLatin1String("{\"file\":")));
        QVERIFY(lines[1].startsWith(QLatin1String("{\"record\":1,\"deleted\":false,\"values\":[")));
    }
    // Our own table: deleted records marked, memos and logicals decoded.
    TableFolder folder;
    {
        Table readers(folder.readers());
        readers.open();
        // Two records are inserted. deleteRecord then deletes the current one, the second, which
        // has only its ID set.
        readers.insert();
        readers.fieldByName(QStringLiteral("ID_CZYT")).setAsInteger(1);
        readers.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Reader 1"));
        readers.fieldByName(QStringLiteral("TIME")).setAsInteger(200);
        readers.fieldByName(QStringLiteral("MIEJSCE")).setAsString(QStringLiteral("Brama \"A\"\r\npiętro"));
        readers.fieldByName(QStringLiteral("PROX")).setAsBoolean(true);
        readers.fieldByName(QStringLiteral("EMULACJA")).setAsBoolean(false);
        readers.post();
        readers.insert();
        readers.fieldByName(QStringLiteral("ID_CZYT")).setAsInteger(2);
        readers.post();
        readers.deleteRecord();
    }
    const ToolRun run = runTool({QStringLiteral("dump"), folder.readers()});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    // Tables made here are version 8B with language driver C8.
    QVERIFY2(lines[0].contains(QLatin1String("\"version\":\"8B\"")) &&
                 lines[0].contains(QLatin1String("\"languageDriver\":\"C8\"")),
             qPrintable(lines[0]));
    // Quotes and CR LF are escaped in the JSON, code page letters come out as UTF-8 text, and
    // logicals as true and false.
    QCOMPARE(lines[1], QStringLiteral("{\"record\":1,\"deleted\":false,\"values\":[1,\"Reader 1\",200,"
                                      "\"Brama \\\"A\\\"\\r\\npiętro\",true,false]}"));
    // The deleted record is still dumped, with deleted true, and its unset fields as null.
    QCOMPARE(lines[2],
             QStringLiteral("{\"record\":2,\"deleted\":true,\"values\":[2,null,null,null,null,null]}"));
}

void TestTableFiles::toolDumpKeepsItsBytes_data()
{
    // Each table's dump as the tool has always printed it, byte for byte (tests/data/dbase/dumps).
    QTest::addColumn<QString>("sample"); // empty: our users table with hostile text, made here
    QTest::addColumn<QString>("golden");
    for (const char *sample : {"dbase_03", "dbase_03_cyrillic", "dbase_83", "dbase_83_missing_memo", "dbase_8b",
                               "dbase_8c", "golden_osoby"})
        QTest::newRow(sample) << QString::fromLatin1(sample) + QStringLiteral(".dbf")
                              << QString::fromLatin1(sample) + QStringLiteral(".jsonl");
    // The row with an empty sample builds its table here instead of reading one.
    QTest::newRow("hostile text") << QString() << QStringLiteral("hostile-text.jsonl");
}

void TestTableFiles::toolDumpKeepsItsBytes()
{
    QFETCH(QString, sample);
    QFETCH(QString, golden);
    TableFolder folder;
    QString table = testDataPath(QStringLiteral("dbase/") + sample);
    // For the built table, the path to the sample folder is replaced with the users table in the
    // temporary folder.
    if (sample.isEmpty()) {
        table = folder.users();
        {
            auto users = usersWith(folder, 0);
            // Quotes, backslashes, every control character, DEL, the code page's letters, CR LF.
            QString controls;
            // Every control character from U+0001 to U+001F, followed by DEL, goes into NAME.
            for (char16_t c = 1; c < 0x20; ++c)
                controls += QChar(c);
            addUser(*users, {1, QStringLiteral("\"O'Brien\" \\ C:\\path/"), controls + QChar(0x7f),
                             QStringLiteral("Zażółć gęślą jaźń ŻÓŁĆ"), 3,
                             QStringLiteral("line one\r\nline two\ttab \"q\" \\ ąę\x01\x1f")});
            addUser(*users, {2, QStringLiteral("Deleted"), {}, {}, 0, QStringLiteral("gone")});
            // Deletes record 2 just added, so the dump must show a deleted record.
            users->deleteRecord();
            addUser(*users, {3, QStringLiteral("Broken memo"), {}, {}, 0, QStringLiteral("lost")});
            // Record 4 has the largest ID and every other field empty.
            addUser(*users, {65535, {}, {}, {}, 0, {}});
        }
        QByteArray bytes = fileBytes(table);
        // Record 3's memo now points at block 99999, past the end of the memo file. The dump must
        // still exit 0.
        setInfoPointer(bytes, 3, "99999");
        writeFileBytes(table, bytes);
    }
    QProcess process;
    process.start(toolPath(), {QStringLiteral("dump"), table});
    // waitForFinished returns false on a timeout, which fails the test.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QByteArray printed = process.readAllStandardOutput();
    if (sample.isEmpty())
        printed = printed.mid(printed.indexOf('\n') + 1); // the header holds today's date
    const QByteArray expected = fileBytes(testDataPath(QStringLiteral("dbase/dumps/") + golden));
    // On a mismatch the actual output is saved in the system temporary folder under the golden
    // file's name, for comparison.
    if (printed != expected) {
        QFile actual(QDir::temp().filePath(QStringLiteral("dump-actual-") + golden));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(printed);
        QFAIL(qPrintable(QStringLiteral("the dump differs; it is in %1").arg(actual.fileName())));
    }
}

void TestTableFiles::dbase4MemoKeepsEndMarkCharacters()
{
    // A dBASE IV memo carries its length, so 1A is just another character of the text.
    TableFolder folder;
    // The text holds 1A in the middle and at the end. Both must survive, since the length stored
    // in the memo ends the text.
    const QString text = QStringLiteral("one\x1Atwo\r\nthree\x1A");
    {
        auto table = usersWith(folder, 1);
        table->edit();
        table->fieldByName(QStringLiteral("INFO")).setAsString(text);
        table->post();
        // The memo is read after a refresh and again after a reopen. Both must give the exact
        // text.
        table->refresh();
        QCOMPARE(table->fieldByName(QStringLiteral("INFO")).asString(), text);
    }
    Table table(folder.users());
    table.open();
    QCOMPARE(table.fieldByName(QStringLiteral("INFO")).asString(), text);
}

void TestTableFiles::foreignDbase4MemoCounts_data()
{
    // What another writer left in memo block 1 after the 8-byte block header, and its count.
    QTest::addColumn<QByteArray>("body");
    // count is the length stored in the block header, which includes the 8 header bytes. For
    // example, 8 + 7 covers "one\x1Atwo" and leaves out the trailing 1F.
    QTest::addColumn<quint32>("count");
    // A null text marks a row where reading the memo must throw.
    QTest::addColumn<QString>("text");       // read back; null when the field fails
    QTest::addColumn<QString>("fieldError"); // part of the field's error
    QTest::newRow("count exact, end mark characters inside")
        << QByteArray("one\x1Atwo\x1F") << 8u + 7u << QStringLiteral("one\x1Atwo") << QString();
    // A count of 3 is smaller than the 8-byte header, so it is ignored and the text ends at the
    // double 1A.
    QTest::newRow("count below its header, text ended by 1A 1A")
        << QByteArray("abc\x1A\x1A") << 3u << QStringLiteral("abc") << QString();
    // 100000 is past the 1024-byte file, so the count is ignored and the text ends at the first
    // 1F.
    QTest::newRow("count past the end of the file, text ended by 1F")
        << QByteArray("abc\x1F \x1F ") << 100000u << QStringLiteral("abc") << QString();
    QTest::newRow("count zero, text ended by the block's padding")
        << QByteArray("abc") << 0u << QStringLiteral("abc") << QString();
    // 8 + 504 bytes fill the whole block with no end mark, and the count is past the end, so the
    // read fails.
    QTest::newRow("count past the end of the file, no end mark")
        << QByteArray(504, 'x') << 100000u << QString()
        << QStringLiteral("osoby.dbf, field INFO: the memo at block 1 of osoby.dbt claims 100000 bytes");
}

void TestTableFiles::foreignDbase4MemoCounts()
{
    QFETCH(QByteArray, body);
    QFETCH(quint32, count);
    QFETCH(QString, text);
    TableFolder folder;
    {
        auto table = usersWith(folder, 0);
        addUser(*table, {1, QStringLiteral("S1"), {}, {}, 0, QStringLiteral("x")});
    }
    const QString memoPath = folder.path(QStringLiteral("osoby.dbt"));
    QByteArray memo = fileBytes(memoPath);
    // 1024 bytes: the header block plus block 1, which holds the memo "x".
    QCOMPARE(memo.size(), 1024);
    // Block 1 is rebuilt as FF FF 08 00, the little-endian count, the body, and zero padding up to
    // 512. A 504-byte body leaves no padding at all.
    QByteArray block("\xFF\xFF\x08\x00", 4);
    block.append(4, '\0');
    qToLittleEndian<quint32>(count, block.data() + 4);
    block.append(body);
    block.append(512 - block.size(), '\0');
    // Replaces bytes 512..1023, which is block 1.
    memo.replace(512, 512, block);
    writeFileBytes(memoPath, memo);

    Table table(folder.users());
    table.open();
    // If the read succeeds, it must equal text, and text must not be null. If it throws, text must
    // be null and the message must hold fieldError.
    try {
        QCOMPARE(table.fieldByName(QStringLiteral("INFO")).asString(), text);
        QVERIFY2(!text.isNull(), "the memo must fail");
    } catch (const PlatformError &error) {
        QVERIFY2(text.isNull(), qPrintable(error.message()));
        QFETCH(QString, fieldError);
        QVERIFY2(error.message().contains(fieldError), qPrintable(error.message()));
    }
}

void TestTableFiles::languageDriverChoosesCodePage_data()
{
    QTest::addColumn<int>("driver");
    QTest::addColumn<QByteArray>("storedSurname"); // Windows-1250 bytes of "Żółć"
    QTest::addColumn<QString>("readSurname");
    // takesPolish says whether the table's code page can store the name written below.
    QTest::addColumn<bool>("takesPolish");
    const QByteArray zolc("\xAF\xF3\xB3\xE6");
    // Byte 00 records no driver, as LibreOffice writes: this installation's tables are Polish.
    QTest::newRow("none recorded (00)") << 0x00 << zolc << QStringLiteral("Żółć") << true;
    QTest::newRow("Windows-1250 (C8)") << 0xC8 << zolc << QStringLiteral("Żółć") << true;
    // Under driver 57 the same stored bytes decode as Windows-1252 characters.
    QTest::newRow("Windows-1252 (57)") << 0x57 << zolc << QStringLiteral("¯ó³æ") << false;
}

void TestTableFiles::languageDriverChoosesCodePage()
{
    QFETCH(int, driver);
    QFETCH(QByteArray, storedSurname);
    QFETCH(bool, takesPolish);
    TableFolder folder;
    {
        auto table = usersWith(folder, 0);
        addUser(*table, {1, QStringLiteral("S1")});
    }
    QByteArray bytes = fileBytes(folder.users());
    // Header byte 29 holds the language driver.
    bytes[29] = static_cast<char>(driver);
    // SURNAME starts at byte 6 of the record (1 flag byte and 5 ID bytes). Only its first four
    // bytes are replaced.
    bytes.replace(headerLength(bytes) + 6, storedSurname.size(), storedSurname); // SURNAME
    writeFileBytes(folder.users(), bytes);

    Table table(folder.users());
    table.open();
    QTEST(table.fieldByName(QStringLiteral("SURNAME")).asString(), "readSurname");
    // Writing the name succeeds only under a Polish code page. Under Windows-1252 the post throws,
    // naming that code page.
    table.edit();
    try {
        table.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Jąś"));
        table.post();
        QVERIFY(takesPolish);
        // NAME starts at byte 46 of the first record (1 + 5 + 40). The header length taken before
        // the edit still applies.
        QCOMPARE(QByteArray(fileBytes(folder.users()).constData() + headerLength(bytes) + 46, 3),
                 QByteArray("J\xB9\x9C"));
    } catch (const PlatformError &error) {
        QVERIFY2(!takesPolish, qPrintable(error.message()));
        QVERIFY2(error.message().contains(QLatin1String("Windows-1252")), qPrintable(error.message()));
    }
    // The driver byte stays as it was set, so the table is never switched to another code page.
    QCOMPARE(fileBytes(folder.users())[29], static_cast<char>(driver)); // never converted in place
}

// QTEST_GUILESS_MAIN supplies a main() without a GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTableFiles)
#include "TestTableFiles.moc"
