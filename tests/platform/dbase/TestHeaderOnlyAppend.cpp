// The append that reads only the header: the same bytes as an append through Table, leftovers of a
// crash overwritten, and tables it cannot append to left untouched.
#include "TableFixture.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/AppendRecord.h"
#include "platform/dbase/HeaderOnlyAppend.h"
#include "platform/dbase/TableCreator.h"

#include <QTest>
#include <QtEndian>

namespace {

// Every record is 17 bytes: the one-byte deletion flag, then NUMBER (5), NAME (10) and FLAG (1),
// in this order.
const QList<dbf::FieldDef> kFields = {{QStringLiteral("NUMBER"), dbf::FieldType::Numeric, 5, 0, 0},
                                      {QStringLiteral("NAME"), dbf::FieldType::Character, 10, 0, 0},
                                      {QStringLiteral("FLAG"), dbf::FieldType::Logical, 1, 0, 0}};

// The record Table stores for NUMBER 7, NAME "Żak", FLAG true.
QByteArray recordOfSeven()
{
    // A space as the deletion flag (a live record), the number right-aligned in its 5 bytes, the
    // name padded with spaces to 10 bytes, and T for true: 1 + 5 + 10 + 1 = 17 bytes.
    QByteArray bytes = QByteArray(" ") + QByteArray("    7") +
                       QByteArray("\xAF"
                                  "ak       ") +
                       QByteArray("T");
    return bytes;
}

// Each call opens its own Table, so the bytes written here are what the full Table path stores and
// are the reference for the header-only append.
void addThroughTable(const QString &path, int number, const QString &name)
{
    Table table(path);
    table.open();
    appendRecord(table, [&] {
        table.fieldByName(QStringLiteral("NUMBER")).setAsInteger(number);
        table.fieldByName(QStringLiteral("NAME")).setAsString(name);
        table.fieldByName(QStringLiteral("FLAG")).setAsBoolean(true);
    });
}

// Both files of a comparison are made here, so they match byte for byte before the append under
// test: one record numbered 1 named "First".
QString tableWithOneRecord(const QTemporaryDir &dir, const QString &fileName)
{
    const QString path = dir.filePath(fileName);
    dbf::createTable(path, kFields);
    addThroughTable(path, 1, QStringLiteral("First"));
    return path;
}

// The record builder ignores the header and always returns the same 17 bytes, and the standard
// writer injects no failure.
void appendSeven(const QString &path)
{
    dbf::appendReadingHeaderOnly(
        path, [](const dbf::DbfHeader &) { return recordOfSeven(); }, dbf::FileWriter::standard());
}

} // namespace

class TestHeaderOnlyAppend : public QObject {
    Q_OBJECT

private slots:
    void storesWhatTableStores_data();
    void storesWhatTableStores();
    void refusesWhatItCannotAppendTo_data();
    void refusesWhatItCannotAppendTo();
};

void TestHeaderOnlyAppend::storesWhatTableStores_data()
{
    // Each leftover goes where the end mark was. "end mark" gives back the untouched file. The
    // crash record is 17 bytes plus an end mark that the header does not count. The half record is
    // 7 bytes with no end mark.
    QTest::addColumn<QByteArray>("leftover"); // bytes after the counted records before the append
    QTest::newRow("end mark") << QByteArray("\x1A");
    QTest::newRow("uncounted record of a crash") << QByteArray(" 9999Torn      T\x1A");
    QTest::newRow("half a record, no end mark") << QByteArray(" 9999To");
}

void TestHeaderOnlyAppend::storesWhatTableStores()
{
    QFETCH(QByteArray, leftover);
    QTemporaryDir dir;
    const QString expected = tableWithOneRecord(dir, QStringLiteral("a.dbf"));
    addThroughTable(expected, 7, QStringLiteral("Żak"));

    const QString found = tableWithOneRecord(dir, QStringLiteral("b.dbf"));
    QByteArray bytes = fileBytes(found);
    // Drops the last byte, the end mark Table wrote after the one counted record, so that leftover
    // alone decides what follows it.
    bytes.chop(1);
    writeFileBytes(found, bytes + leftover);
    appendSeven(found);

    // Only the leftovers past the new end mark may differ.
    QCOMPARE(fileBytes(found).left(fileBytes(expected).size()), fileBytes(expected));
    // Reopening through Table checks that the header now counts 2 records and that the new last
    // record reads back.
    Table table(found);
    table.open();
    QCOMPARE(table.recordCount(), 2);
    table.last();
    QCOMPARE(table.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Żak"));
}

void TestHeaderOnlyAppend::refusesWhatItCannotAppendTo_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    // The header's record count, a little-endian 32-bit value at offset 4, is raised from 1 to 2
    // while only one record is in the file.
    QTest::newRow("records cut off")
        << "cut"
        << "t.dbf is damaged: the header counts 2 records but only 1 are present.";
    QTest::newRow("unknown version")
        << "version"
        << "t.dbf is not a dBASE table this program knows: unknown version byte 0x42 (it reads 0x03, 0x83, "
           "0x84 and 0x8B of dBASE III and IV, and 0x04 and 0x8C of dBASE level 7).";
    QTest::newRow("shorter than a header")
        << "short"
        << "t.dbf is damaged: the file is 20 bytes long, shorter than a table header.";
    QTest::newRow("memo fields") << "memo"
                                 << "t.dbf has memo fields, which an append by header alone cannot write.";
}

void TestHeaderOnlyAppend::refusesWhatItCannotAppendTo()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    // The memo table has no records. Every other case starts from a one-record table and damages
    // its bytes.
    if (damage == QLatin1String("memo")) {
        QList<dbf::FieldDef> fields = kFields;
        fields.append({QStringLiteral("INFO"), dbf::FieldType::Memo, 10, 0, 0});
        dbf::createTable(path, fields);
    } else {
        tableWithOneRecord(dir, QStringLiteral("t.dbf"));
    }
    QByteArray bytes = fileBytes(path);
    if (damage == QLatin1String("cut"))
        qToLittleEndian<quint32>(2, bytes.data() + 4);
    else if (damage == QLatin1String("version"))
        bytes[0] = char(0x42);
    else if (damage == QLatin1String("short"))
        bytes.truncate(20);
    writeFileBytes(path, bytes);

    // If nothing is thrown, thrown stays empty and the comparison below fails, showing the
    // expected message.
    QString thrown;
    try {
        appendSeven(path);
    } catch (const PlatformError &error) {
        thrown = error.message();
    }
    QCOMPARE(thrown, message);
    // A refused append must write nothing: the file still holds exactly the damaged bytes.
    QCOMPARE(fileBytes(path), bytes);
}

QTEST_GUILESS_MAIN(TestHeaderOnlyAppend)
#include "TestHeaderOnlyAppend.moc"
