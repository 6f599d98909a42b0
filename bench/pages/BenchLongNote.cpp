// A long note in one user of the full-size tables (65,535 users, 1,000 groups, 96 readers): what
// logging in costs when that user is the current one, and what each visit to the user costs,
// against the note's display alone, in the same run: a QPlainTextEdit of the note box's size given
// the same text and shown. Run with QT_QPA_PLATFORM=offscreen (or under a display).
//   bench_long_note [RUNS] [KB]   (default 7 runs, a note of 1024 KB)
// Three notes of that size: one paragraph of words, lines of 80 characters, and one word with no
// blank (what a cell of pasted data holds).
#include "FullSizeTables.h"
#include "Timings.h"
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "card/TForm3.h"
#include "card/TForm4.h"
#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "platform/registry/RegFileSettingsStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowFont.h"
#include "state/ProgramState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdio>
#include <memory>

namespace {

enum class Note { Paragraph, Lines, OneWord };

QString noteOf(Note kind, int bytes)
{
    if (kind == Note::OneWord)
        return QString(bytes, QLatin1Char('x'));
    const bool lines = kind == Note::Lines;
    const QString words = QStringLiteral("Zażółć gęślą jaźń, the quick brown fox jumps over the lazy dog. ");
    QString note;
    note.reserve(bytes + 100);
    int column = 0;
    while (note.size() < bytes) {
        for (QChar c : words) {
            note += c;
            if (lines && ++column == 78) {
                note += QStringLiteral("\r\n");
                column = 0;
            }
        }
    }
    return note;
}

void setNote(const QString &tables, int row, const QString &note)
{
    Table users(tables + QStringLiteral("/osoby.dbf"));
    users.open();
    users.setRecNo(row);
    users.edit();
    users.fieldByName(QStringLiteral("INFO")).setAsString(note);
    users.post();
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Starts the program's windows as its entry does, logs in, and returns the milliseconds from the
// password's confirmation to the full window settled; then moves to the next user and back
// visits times, adding each visit's milliseconds to visitMs.
double logIn(const QString &tables, int visits, std::vector<double> &visitMs)
{
    ProgramState state;
    RegFileSettingsStore settings(RegFileSettingsStore::defaultFolder());
    auto form1 = std::make_unique<TForm1>(state, settings, tables);
    TForm2 form2;
    TForm3 form3;
    TForm4 form4;
    form1->attachWindows(&form2, &form3, &form4);
    form1->show();
    while (!form1->windowHandle() || !form1->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    settle();
    form1->Edit5->setText(QStringLiteral("A"));
    QElapsedTimer timer;
    timer.start();
    form1->BitBtn1->click();
    settle();
    form1->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    Table &users = *form1->Table1;
    for (int visit = 0; visit < visits; ++visit) {
        users.setRecNo(2);
        settle();
        timer.restart();
        users.setRecNo(1);
        settle();
        form1->repaint();
        visitMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

// The anchor: a plain text edit of the note box's size showing the note. A word of that length
// is wrapped anywhere: Qt's wrapping between words would measure the word again at each line.
double display(const QString &note, bool oneWord)
{
    QElapsedTimer timer;
    timer.start();
    QPlainTextEdit edit;
    edit.resize(345, 98);
    if (oneWord)
        edit.setWordWrapMode(QTextOption::WrapAnywhere);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit.setPlainText(QString(note).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    edit.show();
    settle();
    edit.repaint();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(applicationTitle());
    QApplication::setFont(WindowFont(13));
    setMessageBoxInterceptor([](const ShownBox &box) {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
    });
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const int bytes = (argc > 2 ? std::max(1, atoi(argv[2])) : 1024) * 1024;
    QTemporaryDir tables;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    try {
        fullsize::generateTables(tables.path(), fullsize::LargestUserCount);
        std::vector<double> ignored;
        logIn(tables.path(), 0, ignored); // makes the settings key
        for (const Note kind : {Note::Paragraph, Note::Lines, Note::OneWord}) {
            const QString note = noteOf(kind, bytes);
            std::vector<double> shortLogin, longLogin, shortVisit, longVisit, anchor;
            for (int run = 0; run < runs; ++run) {
                setNote(tables.path(), 1, QStringLiteral("A short note."));
                shortLogin.push_back(logIn(tables.path(), 1, shortVisit));
                setNote(tables.path(), 1, note);
                longLogin.push_back(logIn(tables.path(), 1, longVisit));
                anchor.push_back(display(note, kind == Note::OneWord));
            }
            using timings::median;
            const double noteCost = median(longLogin) - median(shortLogin);
            std::printf("a note of %d KB as %s, medians of %d runs:\n", bytes / 1024,
                        kind == Note::Lines       ? "lines of 80 characters"
                        : kind == Note::Paragraph ? "one paragraph"
                                                  : "one word",
                        runs);
            std::printf("  log in: %.1f ms with the note, %.1f ms with a short one; the note's share %.1f ms\n",
                        median(longLogin), median(shortLogin), noteCost);
            std::printf("  visit of the user: %.1f ms with the note, %.1f ms with a short one\n", median(longVisit),
                        median(shortVisit));
            std::printf("  the note's display alone (a QPlainTextEdit of the box's size): %.1f ms\n", median(anchor));
            std::printf("  ratios to the display: log-in share %.2fx, visit %.2fx (goal about 1x)\n",
                        noteCost / median(anchor), (median(longVisit) - median(shortVisit)) / median(anchor));
            std::fflush(stdout);
        }
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
