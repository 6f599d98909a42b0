#pragma once

#include "stale/StaleCards.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace csv {
class Writer;
} // namespace csv

// The words, the CSV and the printable report of the cards to rewrite and of the cards of people
// who are gone: one wording for the window, its export and print, and the command line.
namespace stale {

inline const QString Title = QStringLiteral("Cards to rewrite");

// "96 Main gate, 3 Server room"; "none" for no reader.
QString readerNames(const Rights &readers, const RightsOverview &now);
// "reader 96 Main gate: 12 cards open it that the tables deny", one for each such reader, most first.
QStringList deniedOpeningLines(const Lists &lists, const RightsOverview &now);
// What to do about a card of a person who is gone.
QString whatToDo(const GoneCard &card);
// "Nowak Anna" or "removed".
QString holderNow(const GoneCard &card);

// The CSV columns: a row for each reader with cards that open it against the tables ("reader"),
// each holder to rewrite ("rewrite") and each card of a person who is gone ("gone"); every row
// carries the moment the lists were made.
QStringList csvHeader();
void addCsvRecords(const Lists &lists, const RightsOverview &now, const QDateTime &asOf, csv::Writer &writer);

QString reportHtml(const Lists &lists, const RightsOverview &now, int systemCode, const QDateTime &when);

} // namespace stale
