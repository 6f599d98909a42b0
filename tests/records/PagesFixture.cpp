/*
 * Builds the program's three tables empty in a temporary folder and opens them, and appends
 * records to them through the put helpers, each of which inserts, sets fields and posts. readBack
 * reads a table's file through a copy of it and all its companion files, so tests can compare what
 * reached the disk; columnOnDisk narrows that to one field. clickRow and typeText drive shown
 * widgets the way mouse and keyboard input would.
 */
#include "PagesFixture.h"

#include "platform/dbcontrols/DBGrid.h"
#include "platform/dbcontrols/TableModel.h"
#include "records/TableSchemas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

ProgramTables::ProgramTables()
{
    schemas::createProgramTables(dir.path());
    users = std::make_unique<Table>(path(QStringLiteral("osoby.dbf")));
    groups = std::make_unique<Table>(path(QStringLiteral("grupa.dbf")));
    readers = std::make_unique<Table>(path(QStringLiteral("sprzet.dbf")));
    users->open();
    groups->open();
    readers->open();
}

void putUser(Table &users, int number, const QString &surname, const QString &group)
{
    users.insert();
    users.fieldByName(QStringLiteral("NUMBER")).setAsInteger(number);
    users.fieldByName(QStringLiteral("SURNAME")).setAsString(surname);
    users.fieldByName(QStringLiteral("GROUP")).setAsString(group);
    users.fieldByName(QStringLiteral("INDEX")).setAsInteger(0);
    users.post();
}

void putGroup(Table &groups, int id, const QString &name, const QList<int> &rights)
{
    groups.insert();
    groups.fieldByName(QStringLiteral("ID_grupy")).setAsInteger(id);
    groups.fieldByName(QStringLiteral("NAME")).setAsString(name);
    // Every right field P1 to P96 is written, true only for numbers listed in rights, so a group
    // given no rights has all 96 stored as false rather than left blank.
    for (int n = 1; n <= 96; ++n)
        groups.fieldByName(QStringLiteral("P%1").arg(n)).setAsBoolean(rights.contains(n));
    groups.post();
}

void putReader(Table &readers, int id, const QString &name, int time)
{
    readers.insert();
    readers.fieldByName(QStringLiteral("ID_CZYT")).setAsInteger(id);
    readers.fieldByName(QStringLiteral("NAME")).setAsString(name);
    readers.fieldByName(QStringLiteral("TIME")).setAsInteger(time);
    readers.fieldByName(QStringLiteral("PROX")).setAsBoolean(false);
    readers.fieldByName(QStringLiteral("EMULACJA")).setAsBoolean(false);
    readers.post();
}

QList<QVariantMap> readBack(const QString &tablePath)
{
    QTemporaryDir copyDir;
    const QFileInfo table(tablePath);
    const QDir folder = table.dir();
    // Copies every file sharing the table's base name, for example grupa.* for grupa.dbf, so the
    // memo file goes along with the table.
    for (const QFileInfo &file :
         folder.entryInfoList({table.completeBaseName() + QStringLiteral(".*")}, QDir::Files))
        QFile::copy(file.filePath(), copyDir.filePath(file.fileName()));

    Table copy(copyDir.filePath(table.fileName()));
    copy.open();
    QList<QVariantMap> rows;
    // Fields are numbered from 1 up to fieldCount, not from 0.
    for (copy.first(); !copy.eof(); copy.next()) {
        QVariantMap row;
        for (int position = 1; position <= copy.fieldCount(); ++position) {
            const Field field = copy.fields(position);
            // Names are upper-cased so that lookups such as "P5" or "NAME" match however the file
            // spells them.
            row.insert(field.name().toUpper(), field.asString());
        }
        rows.append(row);
    }
    // Closed before returning, when copyDir is destroyed and takes the copied files with it.
    copy.close();
    return rows;
}

QStringList columnOnDisk(const QString &tablePath, const QString &field)
{
    QStringList values;
    for (const QVariantMap &row : readBack(tablePath))
        values.append(row.value(field.toUpper()).toString());
    return values;
}

void clickRow(DBGrid *grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    // Clicks the centre of the row's first cell inside the viewport, which is the widget that
    // takes the grid's mouse input.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Lets the click's events run so the grid has moved its table before the caller reads the
    // current record.
    QCoreApplication::processEvents();
}

void typeText(QWidget *widget, const QString &text)
{
    // Each character goes as event text with Key_unknown, so no key code is needed for it.
    for (const QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(letter), Qt::NoModifier);
}
