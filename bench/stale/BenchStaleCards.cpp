// Times "Cards to rewrite" at the program's full size: 65,535 users, 1,000 groups, 96 readers and a
// card register of 200,000 cards, made in a temporary folder (or in DIR when given, which must hold
// no tables, and left there to look at in the program; a DIR holding a register made so is reused). One
// holder in twenty carries a card whose rights differ from its group's (a reader more or one fewer), one card
// in a hundred was written for a person whose number another user has now. Prints the median, fastest and
// slowest of each measurement in milliseconds, then each against its goal and against the anchor measured in
// the same run: the card register window's own read of the register (CardRegisterSnapshot::read). Run with
// QT_QPA_PLATFORM=offscreen or under a display: bench_stale_cards [DIR]
#include "FullSizeRegister.h"
#include "FullSizeTables.h"
#include "Timings.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/DbfHeader.h"
#include "platform/dbase/Table.h"
#include "platform/dbase/TableCreator.h"
#include "register/CardRegisterSnapshot.h"
#include "register/CardRegisterTable.h"
#include "stale/RegisterCards.h"
#include "stale/StaleCards.h"
#include "stale/StaleCardsWindow.h"
#include "stale/TablesNow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

using timings::Figures;

// The number of cards generateRegister writes. Each one is built by fullsize::registerCard and
// then matched to a current user.
constexpr int kCards = 200000;

using timings::timed;

// Packs the rights into 12 bytes, most significant bit first: reader r sets bit 0x80 >> (r % 8) of
// byte r / 8. For example, reader 0 gives 0x80 in byte 0 and reader 9 gives 0x40 in byte 1. The 12
// bytes hold 96 bits, so r / 8 stays inside only while ReaderCount is at most 96.
QByteArray packed(const RightsOverview::Rights &rights)
{
    QByteArray bytes(12, '\0');
    for (int r = 0; r < RightsOverview::ReaderCount; ++r) {
        if (rights[size_t(r)])
            bytes[r / 8] = char(uchar(bytes[r / 8]) | (0x80 >> (r % 8)));
    }
    return bytes;
}

// The register: the full-size generator's cards, made the users' own with their group's rights.
void generateRegister(const QString &dir)
{
    // The tables are read first because every user card takes its holder, group and rights from
    // them. For that reason main calls generateTables before this function.
    const RightsOverview now = stale::readTablesNow(dir);
    const QString path = QDir(dir).filePath(cardregister::FileName);
    dbf::createTable(path, cardregister::fields());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw PlatformError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // Removes the end mark and patches the header's date and count, as
    // fullsize::generateCardRegister does, before the records are appended.
    bytes.chop(1);
    const dbf::DbfHeader header = dbf::DbfHeader::parse(bytes, cardregister::FileName);
    bytes.replace(1, 7, dbf::DbfHeader::dateAndCount(QDate::currentDate(), quint32(kCards)));
    for (int i = 0; i < kCards; ++i) {
        CardRecord card = fullsize::registerCard(i);
        // Reader cards keep the generator's fields; only cards of holders are rewritten.
        if (card.kind != CardKind::ReaderCard) {
            // Maps holder numbers 1..65535 onto users by position. With 65,535 users this is one
            // user per number; with fewer, numbers wrap around.
            const RightsOverview::User &user = now.user(int(card.holderNumber - 1) % now.userCount());
            card.holderNumber = card.cardNumber = int32_t(user.number);
            // Cards with i % 100 == 17 (i = 17, 117, …) keep the holder's number under a different
            // surname.
            card.surname = i % 100 == 17 ? QStringLiteral("Somebody") : user.surname;
            card.name = user.name;
            card.group = user.group;
            // A user without a group (groupIndex < 0) gets no rights at all.
            RightsOverview::Rights rights =
                user.groupIndex < 0 ? RightsOverview::Rights() : now.group(user.groupIndex).rights;
            // For every twentieth user, flips one reader. For example, user 40 toggles reader 40
            // and user 100 toggles reader 4. The card then differs from its group by one reader.
            if (user.number % 20 == 0)
                rights.flip(size_t(user.number % 96));
            card.rights = packed(rights);
        }
        bytes += cardregister::encodeRecord(card, header);
    }
    bytes += '\x1A';
    file.seek(0);
    file.write(bytes);
}

void typeKey(QWidget *target, QChar letter)
{
    // The key code comes from the upper-case letter and the event text is the letter as typed. For
    // example, 'k' sends Qt::Key_K with text "k", and '1' or a space map to Qt::Key_1 and
    // Qt::Key_Space directly.
    QKeyEvent press(QEvent::KeyPress, Qt::Key(letter.toUpper().unicode()), Qt::NoModifier, QString(letter));
    // sendEvent delivers the event synchronously, so the filter has handled the letter before
    // timed stops its clock.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key(letter.toUpper().unicode()), Qt::NoModifier,
                      QString(letter));
    QApplication::sendEvent(target, &release);
}

void against(const char *what, double ms, double goal, double anchor)
{
    // Prints the measurement divided by its goal and by the anchor median. For example, 50 ms
    // against a goal of 100 and an anchor of 25 prints 0.50 and 2.00.
    std::printf("%-44s %8.3f ms = %5.2f of its goal (%g ms), %5.2f x the register read\n", what, ms,
                ms / goal, goal, ms / anchor);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    try {
        QDir().mkpath(dir);
        // Only the register's presence is checked. When it exists, the tables are expected in DIR
        // too, since a DIR holding a register is reused.
        if (!QFileInfo::exists(QDir(dir).filePath(cardregister::FileName))) { // a DIR made before is reused
            fullsize::generateTables(dir, fullsize::LargestUserCount);
            generateRegister(dir);
        }
        // The three tables are opened once and shared by every measurement and window below.
        Table groups(QDir(dir).filePath(QStringLiteral("grupa.dbf")));
        Table users(QDir(dir).filePath(QStringLiteral("osoby.dbf")));
        Table readers(QDir(dir).filePath(QStringLiteral("sprzet.dbf")));
        groups.open();
        users.open();
        readers.open();

        Figures anchor{QStringLiteral("anchor: card register read (snapshot)"), {}};
        Figures registerRead{QStringLiteral("register: cards out there chosen and read"), {}};
        Figures lists{QStringLiteral("lists: tables + register + comparison"), {}};
        Figures tablesNow{QStringLiteral("tables: overview of the program's open tables"), {}};
        Figures tableFiles{QStringLiteral("tables: overview read from the files"), {}};
        stale::Lists last;
        // Runs all five measurements in turn, seven times, so each one sees the same files and a
        // warm cache in every round.
        for (int run = 0; run < 7; ++run) {
            anchor.ms.push_back(timed([&] {
                const CardRegisterSnapshot snapshot =
                    CardRegisterSnapshot::read(QDir(dir).filePath(cardregister::FileName));
                (void)snapshot.size();
            }));
            tablesNow.ms.push_back(timed([&] { (void)RightsOverview::read(groups, users, readers); }));
            tableFiles.ms.push_back(timed([&] { (void)stale::readTablesNow(dir); }));
            registerRead.ms.push_back(timed([&] { (void)stale::readRegisterCards(dir, 4711); }));
            lists.ms.push_back(timed([&] {
                const RightsOverview now = RightsOverview::read(groups, users, readers);
                // Keeps the last run's lists for the counts printed below the loop.
                last = stale::compareWithRegister(now, dir, 4711).lists;
            }));
        }
        // Counts readers with a positive denied-openings number, rather than the size of that
        // list.
        std::printf("%zu holders to rewrite (%d readers opened against the tables), %zu cards of people "
                    "who are gone\n",
                    last.holders.size(),
                    int(std::count_if(last.deniedOpenings.begin(), last.deniedOpenings.end(),
                                      [](int n) { return n > 0; })),
                    last.gone.size());

        Figures shown{QStringLiteral("window: made, shown and painted"), {}};
        for (int run = 0; run < 5; ++run) {
            shown.ms.push_back(timed([&] {
                // The window is freed by deleteLater, so its destruction happens in the
                // processEvents call outside the timer.
                auto *window = new StaleCardsWindow(groups, users, readers, dir);
                window->setSystemCode(4711);
                window->show();
                // repaint paints synchronously, which puts the first paint inside the timed span.
                window->repaint();
                window->deleteLater();
            }));
            QCoreApplication::processEvents();
        }

        Figures keystroke{QStringLiteral("filter: one keystroke, list painted"), {}};
        StaleCardsWindow window(groups, users, readers, dir);
        window.setSystemCode(4711);
        window.show();
        // Handles the events from show before the first keystroke is timed, so they do not fall
        // into it.
        QCoreApplication::processEvents();
        for (const QString &text :
             {QStringLiteral("kowalski1"), QStringLiteral("group 12"), QStringLiteral("655")}) {
            for (const QChar letter : text)
                keystroke.ms.push_back(timed([&] {
                    typeKey(window.Filter, letter);
                    // Each timed keystroke includes a synchronous repaint of the holders list's
                    // viewport.
                    window.Holders->viewport()->repaint();
                }));
            // Clearing between texts is not timed, and each next text is typed into an empty
            // filter.
            window.Filter->clear();
        }

        Figures process{QStringLiteral("dorvane-tables stale, whole process"), {}};
        // The tool is expected beside this benchmark's own executable.
        const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/dorvane-tables");
        for (int run = 0; run < 5; ++run) {
            process.ms.push_back(timed([&] {
                QProcess stale;
                stale.start(tool, {QStringLiteral("stale"), dir, QStringLiteral("--out"),
                                   QDir(dir).filePath(QStringLiteral("stale.csv"))});
                // Waits for the tool for at most 60 seconds.
                stale.waitForFinished(60000);
            }));
        }

        for (const Figures *figures :
             {&anchor, &tablesNow, &tableFiles, &registerRead, &lists, &shown, &keystroke, &process})
            timings::report(*figures);
        // The anchor median is the denominator of every ratio printed below.
        const double a = timings::median(anchor.ms);
        against("lists (median)", timings::median(lists.ms), 100, a);
        against("window shown (median)", timings::median(shown.ms), 150, a);
        // The keystroke is judged by its slowest case against the 16 ms goal, while the other
        // measurements use their medians.
        against("filter keystroke (slowest)", *std::max_element(keystroke.ms.begin(), keystroke.ms.end()), 16,
                a);
        against("stale process (median)", timings::median(process.ms), 500, a);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "bench_stale_cards: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
