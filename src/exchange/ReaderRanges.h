#pragma once

#include <QList>
#include <QString>

namespace exchange {

// Reader numbers as the export's RIGHTS column writes them: ascending, a run of two or more
// neighbours as first-last, the rest one by one, comma-separated ("1-3,10,96"); empty for none.
// The numbers may come in any order; repeats count once.
QString readerRanges(QList<int> readers);

} // namespace exchange
