#pragma once

#include <QString>
#include <QStringList>

// Reads a table and its memo file completely, in bounded pieces, and reports every damage found.
namespace dbf {

struct TableCheck {
    QStringList lines; // "error: ...", "note: ..." and the closing "ok: ..." or "damaged: ..."
    bool sound = false; // nothing lost or unreadable (notes about ignored leftovers allowed)
    QString firstError() const; // the first error line without its "error: ", empty when sound
};

TableCheck checkTable(const QString &path);

} // namespace dbf
