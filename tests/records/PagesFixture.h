#pragma once

#include "platform/dbase/Table.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

class DBGrid;

// The program's three tables, made empty in a temporary folder and open, as the main window holds
// them.
struct ProgramTables {
    ProgramTables();
    QString path(const QString &fileName) const { return dir.filePath(fileName); }

    QTemporaryDir dir;
    std::unique_ptr<Table> users;   // osoby.dbf
    std::unique_ptr<Table> groups;  // grupa.dbf
    std::unique_ptr<Table> readers; // sprzet.dbf
};

// Stores one record at the end of a table (insert, set, post).
void putUser(Table &users, int number, const QString &surname, const QString &group = {});
void putGroup(Table &groups, int id, const QString &name, const QList<int> &rights = {});
void putReader(Table &readers, int id, const QString &name, int time = 2);

// The records of a table as its file holds them now: every field as text (logicals "True"/"False",
// empty numbers empty), keyed by upper-case field name. The program keeps its tables locked, so the
// file and its memo file are read through a copy.
QList<QVariantMap> readBack(const QString &tablePath);

// A field of every record of a table as the file holds it.
QStringList columnOnDisk(const QString &tablePath, const QString &field);

// Clicks a row of a shown grid and lets the grid move its table.
void clickRow(DBGrid *grid, int row);

// Types text into a widget key by key, letters outside Latin-1 included.
void typeText(QWidget *widget, const QString &text);
