// What "Read" adds for a user card: the card register read at that moment, the holder's cards found
// and the card's status, on a register of 200,000 cards; and the comparison after a verified write.
//
//   bench_card_read_status [cards]     (default 200000)

#include "FullSizeRegister.h"
#include "card/CardVerification.h"
#include "register/CardRegisterSnapshot.h"
#include "register/CardRegisterTable.h"
#include "register/CardStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int32_t kSystemCode = 4711;

void report(const char *what, QList<double> ms, const char *unit = "ms")
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %8.3f %s   worst %8.3f %s   (%lld runs)\n", what, ms[ms.size() / 2], unit,
                ms.last(), unit, static_cast<long long>(ms.size()));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karty.dbf"));
    fullsize::generateCardRegister(path, count);
    std::printf("card register of %d cards\n", count);

    QList<double> lookups;
    QElapsedTimer clock;
    for (int run = 0; run < 20; ++run) {
        const int32_t number = 1 + run * 3271 % 65535;
        clock.start();
        const QList<CardRecord> cards = CardRegisterSnapshot::read(path).cardsOfHolder(kSystemCode, number);
        const QString text = statusText(statusOfCard(cards, kSystemCode, number, 1, 2), 2);
        lookups << clock.nsecsElapsed() / 1e6;
        if (text.isEmpty())
            return 1;
    }
    report("status row of a read (read, find, status)", lookups);

    QList<double> comparisons;
    const QByteArray answer = QByteArray::fromHex("012C126715");
    for (int run = 0; run < 20; ++run) {
        clock.start();
        for (int i = 0; i < 10000; ++i)
            (void)CompareReadBack(answer, kSystemCode, 300, 5);
        comparisons << clock.nsecsElapsed() / 1e3 / 10000; // per comparison
    }
    report("comparison after a verified write", comparisons, "us");
    return 0;
}
