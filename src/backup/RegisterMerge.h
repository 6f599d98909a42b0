#pragma once

#include <QString>

namespace files {
class SafeFile;
}

// The card register is history: a restore never takes back a card the current register records.
// The register restored is the current one as it stands (its records hold the latest word on each
// card, such as the outcome of its write), followed by every record of the archive's register that
// the current one lacks, compared by the fields that identify a card issued (its time, kind, code
// and reader).
// The result has the layout of whichever of the two registers has more fields (the newer layout);
// a field the other lacks is left blank in its records.
namespace backup {

// The fields that identify a card issued; those both registers have are compared.
const QStringList &registerIdentityFields();

// Writes the merged register into out (not finished) and returns how many records of the current
// register the archive's lacks (the cards the restore keeps). Throws PlatformError when a register cannot be read.
qint64 mergeRegisters(const QString &archivedPath, const QString &currentPath, files::SafeFile &out);

} // namespace backup
