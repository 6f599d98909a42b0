#pragma once

class QFile;

namespace dbf {

// An advisory lock held on an open table file for as long as the program keeps it open, so that a
// second copy of the program cannot write the same table. Two opens in one process conflict too.
// Returns false when another holder has it.
bool tryLockExclusive(QFile &file);
void unlock(QFile &file);

} // namespace dbf
