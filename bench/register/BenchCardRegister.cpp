// The card register at 200,000 cards: opening its window (construct, read, show), each keystroke
// in its filter (a surname typed letter by letter, then erased), and one append flushed to the disk.
//
//   bench_card_register [cards] [folder]     (default 200000 cards in a temporary folder; a folder
//                                            given keeps the register made there, e.g. for a demo)

#include "FullSizeRegister.h"
#include "register/CardRegister.h"
#include "register/CardRegisterModel.h"
#include "register/CardRegisterTable.h"
#include "register/CardRegisterWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Figures {
    double median;
    double worst;
};

Figures figures(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.last()};
}

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;

    QTemporaryDir temporary(QDir::currentPath() + QStringLiteral("/bench-register-XXXXXX"));
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    QElapsedTimer timer;
    timer.start();
    CardRegister cards(folder);
    fullsize::generateCardRegister(cards.filePath(), count);
    std::printf("register of %d cards (%.1f MB) made in %.0f ms\n", count,
                QFileInfo(cards.filePath()).size() / 1e6, elapsedMs(timer));

    QList<double> reads;
    for (int run = 0; run < 5; ++run) {
        timer.restart();
        const QList<CardRecord> all = cards.readAll();
        reads.append(elapsedMs(timer));
    }
    std::printf("readAll: median %.1f ms, worst %.1f ms\n", figures(reads).median, figures(reads).worst);

    QList<double> opens;
    for (int run = 0; run < 5; ++run) {
        timer.restart();
        CardRegisterWindow window(folder);
        window.reload();
        window.show();
        application.processEvents();
        opens.append(elapsedMs(timer));
    }
    std::printf("open the window (construct, reload, show): median %.1f ms, worst %.1f ms (under 150)\n",
                figures(opens).median, figures(opens).worst);

    {
        CardRegisterWindow window(folder);
        window.reload();
        window.show();
        application.processEvents();
        auto *filter = window.findChild<QLineEdit *>(QStringLiteral("Filter"));
        const QString surname = QStringLiteral("Lewandowski12");
        QList<double> keys;
        int shownAtEnd = 0;
        QList<double> filterOnly;
        for (int length = 1; length <= surname.size(); ++length) {
            timer.restart();
            filter->setText(surname.left(length));
            filterOnly.append(elapsedMs(timer));
            application.processEvents();
            keys.append(elapsedMs(timer));
        }
        shownAtEnd = window.model()->rowCount();
        for (int length = int(surname.size()) - 1; length >= 0; --length) {
            timer.restart();
            filter->setText(surname.left(length));
            filterOnly.append(elapsedMs(timer));
            application.processEvents();
            keys.append(elapsedMs(timer));
        }
        for (int i = 0; i < keys.size(); ++i)
            std::printf("  key %d: %.2f ms, of which the filter %.2f ms\n", i + 1, keys[i], filterOnly[i]);
        std::printf("keystroke in the filter (%lld typed and erased, %d rows at the full surname): "
                    "median %.2f ms, worst %.2f ms (under 16)\n",
                    qlonglong(keys.size()), shownAtEnd, figures(keys).median, figures(keys).worst);
    }

    QList<double> appends;
    for (int i = 0; i < 200; ++i) {
        const CardRecord card = fullsize::registerCard(count + i);
        timer.restart();
        cards.append(card);
        appends.append(elapsedMs(timer));
    }
    std::printf("append one card, flushed (200 appends): median %.2f ms, worst %.2f ms (under 2)\n",
                figures(appends).median, figures(appends).worst);
    return 0;
}
