#pragma once

#include <QList>
#include <QString>

// Reader numbers as an export's RIGHTS column and the rights report write them: ascending, a run of two or
// more neighbours as first-last, the rest one by one, comma-separated ("1-3,10,96"); empty for none. The
// numbers may come in any order; repeats count once.
QString readerRanges(QList<int> readers);
