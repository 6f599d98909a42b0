// What "Add" and the import add to the numbering: the card register read for the numbers whose card
// is still out there, against the anchor of reading the same register whole (CardRegister::readAll),
// on a register of 200,000 cards.
//
//   bench_outstanding_cards [cards]     (default 200000)

#include "FullSizeRegister.h"
#include "register/CardRegister.h"
#include "register/OutstandingCards.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

template<typename Work> double medianMs(int runs, Work work)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms << double(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    QTemporaryDir dir;
    fullsize::generateCardRegister(QDir(dir.path()).filePath(QStringLiteral("karty.dbf")), count);
    std::printf("card register of %d cards\n", count);

    int outThere = 0;
    const double anchor = medianMs(5, [&] { outThere += int(CardRegister(dir.path()).readAll().size() > 0); });
    const double query = medianMs(5, [&] { outThere = OutstandingCards::read(dir.path(), 4711).size(); });
    std::printf("anchor: the register read whole       median %8.1f ms\n", anchor);
    std::printf("numbers with a card out there (%d)  median %8.1f ms   ratio %.2f\n", outThere, query,
                query / anchor);
    return 0;
}
