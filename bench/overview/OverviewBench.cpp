// Times "Find user" and "Rights overview" on tables of the program's full size: 65,535 users,
// 1,000 groups and 96 readers, made by a generator in a temporary folder. Run with
// QT_QPA_PLATFORM=offscreen (or under a display); prints the median, fastest and slowest of each
// measurement in milliseconds. Each keystroke counts until the window has painted the new list;
// DORVANE_BENCH_EACH_KEY=1 prints every keystroke's time beside the text it left. bench_overview DIR
// makes the tables in DIR (which must hold none) and leaves them there, to look at the windows on
// full-size tables in the program.
#include "FullSizeTables.h"
#include "Timings.h"
#include "overview/FindUserWindow.h"
#include "overview/RightsOverviewWindow.h"
#include "overview/UserSearch.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using timings::Figures;
using timings::report;

using timings::timed;

// Both events go through QApplication::sendEvent, which is synchronous, so the widget has handled
// the key press and the key release before typeKey returns. Whatever the target does while
// handling them therefore falls inside a timing taken around this call.
void typeKey(QWidget *target, Qt::Key key, const QString &text)
{
    // The text is what the line edit inserts. An empty QString, as used for Backspace, inserts
    // nothing and leaves the key code to act alone.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Types the text letter by letter and erases it again, timing every keystroke.
void typeAndErase(FindUserWindow &window, const QString &text, Figures &typing, Figures &erasing)
{
    // Read once per call. Only the value 1 turns printing on; an unset or non-numeric variable
    // reads as 0.
    const bool eachKey = qEnvironmentVariableIntValue("DORVANE_BENCH_EACH_KEY") == 1;
    for (const QChar letter : text) {
        // Qt::Key codes for letters match the uppercase character codes, so 's' becomes Qt::Key_S,
        // while the text keeps the lowercase 's' that lands in the field. Digits and the space map
        // to Qt::Key_4, Qt::Key_Space and so on in the same way.
        typing.ms.push_back(
            timed([&] { typeKey(window.SearchText, Qt::Key(letter.toUpper().unicode()), QString(letter)); }));
        if (eachKey)
            std::printf("  \"%s\" %.3f ms\n", qPrintable(window.SearchText->text()), typing.ms.back());
    }
    // One Backspace per typed character brings the field back to empty, ready for the next text.
    // For "surname4321" that is 11 typed keys and 11 erased.
    for (qsizetype left = text.size(); left > 0; --left) {
        erasing.ms.push_back(timed([&] { typeKey(window.SearchText, Qt::Key_Backspace, QString()); }));
        if (eachKey)
            std::printf("  \"%s\" %.3f ms\n", qPrintable(window.SearchText->text()), erasing.ms.back());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    // With an argument the tables go to that folder and stay there. Only the temporary folder is
    // deleted when `temporary` is destroyed at the end of main.
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path());
    QElapsedTimer generation;
    generation.start();
    try {
        // A generator failure ends the run with status 1 before any table is opened.
        fullsize::generateTables(dir.path(), fullsize::LargestUserCount);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "generator: %s\n", qPrintable(error.message()));
        return 1;
    }
    std::printf("generated %d users, %d groups, %d readers in %.1f s\n", fullsize::LargestUserCount,
                fullsize::GroupCount, fullsize::ReaderCount, generation.elapsed() / 1000.0);

    Table users(dir.filePath(QStringLiteral("osoby.dbf")));
    Table groups(dir.filePath(QStringLiteral("grupa.dbf")));
    Table readers(dir.filePath(QStringLiteral("sprzet.dbf")));
    // One try block covers opening the tables and every measurement, so any PlatformError ends the
    // whole run with status 1.
    try {
        users.open();
        groups.open();
        readers.open();

        FindUserWindow finder(users);
        Figures opening{QStringLiteral("Find user: open (reads and folds 65,535 users)"), {}};
        // Ten separate show timings, each followed by hide so the next show is a fresh one. The
        // first, cold open sits among the others, and the median shows the usual cost.
        for (int run = 0; run < 10; ++run) {
            opening.ms.push_back(timed([&] { finder.show(); }));
            finder.hide();
        }
        report(opening);

        // Shown again so the typed keys reach a visible window and its list repaints.
        finder.show();
        Figures typing{QStringLiteral("Find user: keystroke typing a name"), {}};
        Figures erasing{QStringLiteral("Find user: keystroke erasing it"), {}};
        // The four texts have 11, 9, 9 and 5 characters, giving 34 typed keystrokes and 34 erased.
        for (const QString &text : {QStringLiteral("surname4321"), QStringLiteral("name65535"),
                                    QStringLiteral("group 999"), QStringLiteral("12345")})
            typeAndErase(finder, text, typing, erasing);
        report(typing);
        report(erasing);
        // Starts as a copy of the typing times and gets the erasing times appended: 68 values in
        // all.
        Figures allKeys{QStringLiteral("Find user: every keystroke"), typing.ms};
        allKeys.ms.insert(allKeys.ms.end(), erasing.ms.begin(), erasing.ms.end());
        report(allKeys);
        finder.hide();

        // The search alone, without the list and its painting.
        UserSearch search;
        // Loaded once from the same open table. narrow is then called directly, so no window, list
        // or painting takes part.
        search.load(users);
        Figures searching{QStringLiteral("Find user: search alone, per keystroke"), {}};
        for (const QString &text : {QStringLiteral("surname4321"), QStringLiteral("name65535"),
                                    QStringLiteral("group 999"), QStringLiteral("12345")}) {
            // Prefixes grow from length 1 to the full text, then shrink down to the empty string,
            // mirroring typing and erasing. "12345" gives "1" to "12345" and then "1234" to "",
            // which is 10 calls; the four texts give 68 in all.
            for (qsizetype length = 1; length <= text.size(); ++length)
                searching.ms.push_back(timed([&] { search.narrow(text.left(length)); }));
            for (qsizetype length = text.size() - 1; length >= 0; --length)
                searching.ms.push_back(timed([&] { search.narrow(text.left(length)); }));
        }
        report(searching);

        Figures overviewOpen{QStringLiteral("Rights overview: open (new window, shown)"), {}};
        for (int run = 0; run < 10; ++run) {
            // Declared inside the loop, so each window is destroyed at the end of its iteration,
            // after the timed lambda has returned; destruction is not counted.
            std::unique_ptr<RightsOverviewWindow> window;
            overviewOpen.ms.push_back(timed([&] {
                window = std::make_unique<RightsOverviewWindow>(groups, users, readers);
                window->setSystemCode(1);
                window->show();
            }));
        }
        report(overviewOpen);

        RightsOverviewWindow overview(groups, users, readers);
        overview.setSystemCode(1);
        overview.show();
        // Lets the events queued by show finish before the first timed change.
        QCoreApplication::processEvents();
        Figures reader{QStringLiteral("Rights overview: who may pass reader n"), {}};
        // One timing for each reader number from 1 to 96, the reader count of the generated
        // tables.
        for (int n = 1; n <= 96; ++n)
            reader.ms.push_back(timed([&] { overview.ReaderNumber->setValue(n); }));
        report(reader);
        Figures user{QStringLiteral("Rights overview: which readers user n may pass"), {}};
        // 70000 lies beyond the 65,535 generated users and is timed like the numbers that exist.
        for (const int number : {1, 100, 30000, 65535, 70000}) {
            user.ms.push_back(timed([&] { overview.UserNumber->setText(QString::number(number)); }));
        }
        report(user);
        Figures pdf{QStringLiteral("Rights overview: save as PDF"), {}};
        for (int run = 0; run < 3; ++run)
            pdf.ms.push_back(timed([&] { overview.savePdf(dir.filePath(QStringLiteral("overview.pdf"))); }));
        report(pdf);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
