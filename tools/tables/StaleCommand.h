#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// dorvane-tables stale DIR [--out FILE.csv] [--system-code N]: the cards whose rights differ from
// the tables of DIR and the cards of people who are gone, as CSV on standard output or into the
// file; a summary line and any note (no register, a damaged one) on standard error. Returns the
// exit status: 0 when both lists are empty, 3 when any card opens a reader the tables deny, 4 when
// only "should open but does not" rows remain; -1 when args are not a stale command line (2 for a
// wrong one). Throws PlatformError for tables that cannot be read or a file that cannot be written.
int staleCommand(const QStringList &args, QTextStream &err);
