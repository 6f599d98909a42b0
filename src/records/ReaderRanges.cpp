/*
 * Turns reader numbers into the ranges text by sorting them, dropping repeats and joining each run
 * of neighbours.
 */
#include "records/ReaderRanges.h"

#include <algorithm>

QString readerRanges(QList<int> readers)
{
    std::sort(readers.begin(), readers.end());
    readers.erase(std::unique(readers.begin(), readers.end()), readers.end());
    QString text;
    for (qsizetype first = 0; first < readers.size();) {
        qsizetype last = first;
        // For 3, 1, 2, 2 and 10 the sorted list is 1, 2, 3, 10: the run 1 to 3 is written 1-3 and
        // 10 stands alone, giving 1-3,10.
        while (last + 1 < readers.size() && readers[last + 1] == readers[last] + 1)
            ++last;
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += QString::number(readers[first]);
        if (last > first)
            text += QLatin1Char('-') + QString::number(readers[last]);
        first = last + 1;
    }
    return text;
}
