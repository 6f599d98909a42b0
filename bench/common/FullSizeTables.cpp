/*
 * Builds the benchmarks' test data. generateTables first has the schemas create the empty program
 * tables, then fills groups, readers and users in that order from a fixed seed, so repeated
 * generations match. staffCsv builds an import file in memory whose group names match those
 * written to the groups table. usersTableIn generates the tables only when the users table is
 * missing, and reports failure with an empty path.
 */
#include "FullSizeTables.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbase/Table.h"
#include "records/TableSchemas.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <cstdio>

namespace fullsize {

namespace {

// Flushing only hands buffered data to the operating system and does not wait for the disk, which
// keeps generating 65,535 records fast.
class GeneratorWriter : public dbf::FileWriter {
public:
    void flush(QFile &file) override { file.flush(); }
};

} // namespace

void generateTables(const QString &dir, int userCount)
{
    schemas::createProgramTables(dir);
    // The writer is declared before the tables that point to it, so it is destroyed after them.
    GeneratorWriter writer;
    QRandomGenerator random(20240611);

    Table groups(dir + QStringLiteral("/grupa.dbf"));
    groups.open();
    groups.setFileWriter(&writer);
    for (int id = 1; id <= GroupCount; ++id) {
        groups.insert();
        groups.fieldByName(QStringLiteral("ID_grupy")).setAsInteger(id);
        groups.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Group %1").arg(id));
        for (int n = 1; n <= ReaderCount; ++n)
            groups.fields(3 + n).setAsBoolean(random.bounded(2) == 1);
        groups.post();
    }
    groups.close();

    Table readers(dir + QStringLiteral("/sprzet.dbf"));
    readers.open();
    readers.setFileWriter(&writer);
    for (int id = 1; id <= ReaderCount; ++id) {
        readers.insert();
        readers.fieldByName(QStringLiteral("ID_CZYT")).setAsInteger(id);
        readers.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Reader %1").arg(id));
        readers.fieldByName(QStringLiteral("TIME")).setAsInteger(2);
        readers.fieldByName(QStringLiteral("PROX")).setAsBoolean(false);
        readers.fieldByName(QStringLiteral("EMULACJA")).setAsBoolean(false);
        readers.post();
    }
    readers.close();

    Table users(dir + QStringLiteral("/osoby.dbf"));
    users.open();
    users.setFileWriter(&writer);
    for (int number = 1; number <= userCount; ++number) {
        users.insert();
        users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(number);
        users.fieldByName(QStringLiteral("SURNAME"))
            .setAsString(QStringLiteral("Surname%1").arg(number, 5, 10, QLatin1Char('0')));
        users.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Name%1").arg(number));
        users.fieldByName(QStringLiteral("GROUP"))
            .setAsString(QStringLiteral("Group %1").arg(1 + random.bounded(GroupCount)));
        users.fieldByName(QStringLiteral("INDEX")).setAsInteger(0);
        // Every eighth user gets a two-line note, 8,191 of 65,535 users.
        if (number % 8 == 0)
            users.fieldByName(QStringLiteral("INFO"))
                .setAsString(QStringLiteral("Note of user %1\r\nsecond line").arg(number));
        users.post();
    }
    users.close();
}

QByteArray staffCsv(int rows)
{
    const QStringList surnames = {QStringLiteral("Nowak"), QStringLiteral("Wójcik"),
                                  QStringLiteral("Łukasiewicz"), QStringLiteral("Kowalczyk"),
                                  QStringLiteral("Żurawska")};
    const QStringList names = {QStringLiteral("Anna"), QStringLiteral("Józef"), QStringLiteral("Małgorzata"),
                               QStringLiteral("Świętosław")};
    // The BOM becomes three bytes in toUtf8, so the file tests a reader that must skip it before
    // the header's first column name.
    QString text = QStringLiteral("\uFEFFSURNAME;NAME;GROUP;INFO\r\n");
    for (int row = 0; row < rows; ++row) {
        text += surnames[row % surnames.size()] + QString::number(row) + QLatin1Char(';') +
                names[row % names.size()] + QStringLiteral(";Group %1;").arg(row % GroupCount + 1);
        // Rows 0, 4, 8 and so on get a quoted note with a semicolon and CRLF inside; row 0 yields
        // "Nowak0;Anna;Group 1;"badge 0; desk 0", a line break, then "second floor"". The other
        // rows end with an empty INFO field.
        if (row % 4 == 0)
            text += QStringLiteral("\"badge %1; desk %2\r\nsecond floor\"").arg(row).arg(row % 97);
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

QString usersTableIn(const QString &dir)
{
    QDir().mkpath(dir);
    const QString users = QDir(dir).filePath(QStringLiteral("osoby.dbf"));
    try {
        if (!QFile::exists(users))
            generateTables(dir, LargestUserCount);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        // The empty path is the failure signal that callers check before using the result.
        return {};
    }
    return users;
}

} // namespace fullsize
