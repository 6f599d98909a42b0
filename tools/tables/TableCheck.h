#pragma once

#include <QString>
#include <QTextStream>

// Reads a table and its memo file completely and reports every damage found, one line each.
// Returns true when nothing was lost or unreadable (notes about ignored leftovers allowed).
bool checkTable(const QString &path, QTextStream &out);
