#pragma once

#include <QByteArray>
#include <QString>

namespace fullsize {

constexpr int GroupCount = 1000;
constexpr int ReaderCount = 96;
constexpr int LargestUserCount = 65535;

// The program's three tables at full size, made in dir for the benchmarks: userCount users (up to
// 65,535; fewer leaves room for the Adds a benchmark makes), 1,000 groups with random rights and 96
// readers. Stores without waiting for the disk at every record: it makes data, not a test of crash
// safety. Throws PlatformError.
void generateTables(const QString &dir, int userCount);

// The users table of the full-size tables in dir, which are made there (with all 65,535 users)
// unless it holds them already, so that a folder given again is measured as it is. Empty, with the
// cause on stderr, when they cannot be made.
QString usersTableIn(const QString &dir);

// A staff list to import, rows users as UTF-8 CSV with a byte order mark and semicolons: surnames
// and names with Polish letters, every group used, a note on every fourth user with a separator and
// a line break inside its quotes.
QByteArray staffCsv(int rows);

} // namespace fullsize
