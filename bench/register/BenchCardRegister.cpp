// The card register at 200,000 cards: opening its window (construct, read, show), each keystroke
// in its filter (a surname typed letter by letter, then erased), and one card recorded (appended
// and completed, flushed to the disk) against two fsyncs of the same file.
//
//   bench_card_register [cards] [folder]     (default 200000 cards in a temporary folder; a folder
//                                            given keeps the register made there, e.g. for a demo)

#include "FullSizeRegister.h"
#include "platform/dbase/FileWriter.h"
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
#include <unistd.h>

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

    // One card recorded as the program records it (appended "being written" before the write,
    // completed in place after it), at a small register and at the full one, interleaved with the
    // anchor: two fsyncs of the register's file (a byte of its header rewritten as it was, flushed,
    // twice). The append reads only the header, so its time must not grow with the register.
    QTemporaryDir smallFolder(QDir::currentPath() + QStringLiteral("/bench-register-small-XXXXXX"));
    CardRegister small(smallFolder.path());
    fullsize::generateCardRegister(small.filePath(), 1000);
    struct Recorded {
        QList<double> append, complete, card, anchor;
    };
    struct Target {
        CardRegister *cards;
        QFile file;
        QByteArray version;
        Recorded recorded;
    };
    Target targets[2];
    targets[0].cards = &small;
    targets[1].cards = &cards;
    for (Target &target : targets) {
        target.file.setFileName(target.cards->filePath());
        if (!target.file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            std::abort();
        target.version = target.file.read(1);
    }
    ::sync(); // the registers just made reach the disk before anything is timed
    for (int i = 0; i < 300; ++i) {
        for (Target &target : targets) {
            CardRecord card = fullsize::registerCard(count + i);
            card.outcome = CardOutcome::BeingWritten;
            timer.restart();
            const int row = target.cards->append(card);
            const double appended = elapsedMs(timer);
            card.outcome = CardOutcome::Written;
            timer.restart();
            target.cards->complete(row, card);
            const double completed = elapsedMs(timer);
            target.recorded.append.append(appended);
            target.recorded.complete.append(completed);
            target.recorded.card.append(appended + completed);
            timer.restart();
            for (int fsyncs = 0; fsyncs < 2; ++fsyncs) {
                dbf::FileWriter::standard().write(target.file, 0, target.version);
                dbf::FileWriter::standard().flush(target.file);
            }
            target.recorded.anchor.append(elapsedMs(timer));
        }
    }
    const Recorded &atSmall = targets[0].recorded;
    const Recorded &atFull = targets[1].recorded;
    const auto line = [](const char *what, const QList<double> &ms, const QList<double> &anchor) {
        std::printf("  %-44s median %7.2f ms (%.2fx the anchor), worst %7.2f ms (%.2fx)\n", what,
                    figures(ms).median, figures(ms).median / figures(anchor).median, figures(ms).worst,
                    figures(ms).worst / figures(anchor).worst);
    };
    for (const auto &[label, recorded] :
         {std::pair<const char *, const Recorded *>{"register of 1,000 cards", &atSmall},
          std::pair<const char *, const Recorded *>{"full register", &atFull}}) {
        std::printf("one card recorded, %s (300 cards, each beside the anchor):\n", label);
        std::printf("  %-44s median %7.2f ms, worst %7.2f ms\n", "anchor: two fsyncs of the register's file",
                    figures(recorded->anchor).median, figures(recorded->anchor).worst);
        line("append \"being written\" (2 fsyncs)", recorded->append, recorded->anchor);
        line("complete in place (1 fsync)", recorded->complete, recorded->anchor);
        line("the card's whole record (3 fsyncs)", recorded->card, recorded->anchor);
    }
    std::printf("the card's whole record, full register / 1,000 cards: median %.2fx (no growth: about 1)\n",
                figures(atFull.card).median / figures(atSmall.card).median);
    return 0;
}
