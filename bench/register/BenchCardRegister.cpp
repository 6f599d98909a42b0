// The card register at 200,000 cards: opening its window (construct, read, show), each keystroke
// in its filter (a surname typed letter by letter, then erased), and one append flushed to the disk.
//
//   bench_card_register [cards]     (default 200000)

#include "platform/dbase/DbfHeader.h"
#include "platform/dbase/TableCreator.h"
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

const char *const kSurnames[] = {"Kowalski",  "Nowak",       "Wiśniewski", "Wójcik",    "Kowalczyk",
                                 "Kamiński",  "Lewandowski", "Zieliński",  "Szymański", "Woźniak",
                                 "Dąbrowski", "Kozłowski",   "Jankowski",  "Mazur",     "Kwiatkowski",
                                 "Krawczyk",  "Piotrowski",  "Grabowski"};
const char *const kNames[] = {"Anna", "Piotr", "Katarzyna", "Tomasz", "Agnieszka", "Paweł", "Ewa", "Łukasz"};

CardRecord cardNumber(int i)
{
    CardRecord card;
    card.when = QDateTime(QDate(2020, 1, 1).addDays(i / 200), QTime(8, 0).addSecs((i % 200) * 60));
    card.systemCode = 4711;
    if (i % 50 == 49) {
        card.kind = CardKind::ReaderCard;
        card.cardNumber = i % 96 + 1;
        card.readerNumber = i % 96 + 1;
        card.readerName = QStringLiteral("Reader %1").arg(i % 96 + 1);
        card.relayTime = 50;
        card.flags = 3;
        card.mode = QStringLiteral("Existing reader");
    } else {
        card.kind =
            i % 7 == 3 ? CardKind::Duplicate : (i % 31 == 5 ? CardKind::Withdrawal : CardKind::UserCard);
        card.holderNumber = card.cardNumber = i % 65535 + 1;
        card.index = i / 65535;
        card.surname = QString::fromUtf8(kSurnames[i % std::size(kSurnames)]) + QString::number(i % 1000);
        card.name = QString::fromUtf8(kNames[i % std::size(kNames)]);
        card.group = QStringLiteral("Group %1").arg(i % 1000 + 1);
        card.rights = QByteArray(12, char(i));
    }
    card.role = QStringLiteral("Administrator");
    card.verification = Verification::Verified;
    return card;
}

// The register written in one go: header, every record, end mark.
void generate(const QString &path, int count)
{
    dbf::createTable(path, cardregister::fields());
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    QByteArray bytes = file.readAll();
    bytes.chop(1);
    const dbf::DbfHeader header = dbf::DbfHeader::parse(bytes, QStringLiteral("karty.dbf"));
    bytes.replace(1, 7, dbf::DbfHeader::dateAndCount(QDate::currentDate(), quint32(count)));
    bytes.reserve(bytes.size() + qsizetype(count) * header.recordLength + 1);
    for (int i = 0; i < count; ++i)
        bytes += cardregister::encodeRecord(cardNumber(i), header);
    bytes += '\x1A';
    file.seek(0);
    file.write(bytes);
}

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

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-register-XXXXXX"));
    QElapsedTimer timer;
    timer.start();
    CardRegister cards(dir.path());
    generate(cards.filePath(), count);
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
        CardRegisterWindow window(dir.path());
        window.reload();
        window.show();
        application.processEvents();
        opens.append(elapsedMs(timer));
    }
    std::printf("open the window (construct, reload, show): median %.1f ms, worst %.1f ms (under 150)\n",
                figures(opens).median, figures(opens).worst);

    {
        CardRegisterWindow window(dir.path());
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
        const CardRecord card = cardNumber(count + i);
        timer.restart();
        cards.append(card);
        appends.append(elapsedMs(timer));
    }
    std::printf("append one card, flushed (200 appends): median %.2f ms, worst %.2f ms (under 2)\n",
                figures(appends).median, figures(appends).worst);
    return 0;
}
