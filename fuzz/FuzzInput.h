#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One fuzz input carries a table file and its memo file: a 4-byte little-endian length of the
// table bytes, the table bytes, then the memo bytes (possibly none).
struct FuzzInput {
    QByteArray table;
    QByteArray memo;
    bool hasMemo = false;
};

FuzzInput splitFuzzInput(QByteArrayView input);
QByteArray joinFuzzInput(const QByteArray &table, const QByteArray *memo);
