#pragma once

#include "platform/dbase/Table.h"
#include "platform/dbase/TableStore.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

// The state behind a Table: the stored file, the cursor over live rows and the edit buffer.
// Shared by Table.cpp and Field.cpp only.
struct Table::Private {
    explicit Private(const QString &path) : filePath(path), store(path) {}

    QString filePath;
    dbf::TableStore store;
    dbf::FileWriter *writer = nullptr; // nullptr: the standard writer

    QVector<int> live;    // physical rows of the records not deleted, in stored order
    bool rowsHeld = true; // false when opened for appending alone: live stays empty
    int index = -1;       // current position in live; live.size() while inserting; -1 when empty
    bool eof = true;
    bool bof = true;
    State state = State::Inactive;

    // Edit buffer: the whole record as it will be stored, and new memo texts by field position.
    QByteArray buffer;
    QHash<int, QString> memoEdits;
    bool modified = false;    // a field was given a different value
    bool storeFailed = false; // the edit could not be stored at its last try; the file holds the old record
    int indexBeforeInsert = -1;

    int disableCount = 0;
    bool structurePending = false;
    bool statePending = false;

    dbf::FileWriter &fileWriter() const;
    bool editing() const { return state == State::Edit || state == State::Insert; }
    const char *currentRecord() const; // the buffer while editing; nullptr when there is no record
    QString memoAt(const char *record, int position) const;
};
