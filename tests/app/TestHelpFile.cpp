/*
 * Checks the compiled help file in the build's binary folder by running the chmls tool. It checks
 * the table of contents in order, that every listed page exists with its contents name as title
 * and no link to a missing file, and that no page lies outside the contents. It also checks that
 * the troubleshooting page quotes each message text the sources pass to ShowMessage or LinkOpen. A
 * last slot checks that OpenHelpFile asks the desktop, maximised, for the help file in whatever
 * the working directory is, and shows no message box.
 */
#include "ShellOpenRecorder.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString helpFile()
{
    return QDir(QStringLiteral(DORVANE_BIN_DIR)).filePath(QStringLiteral("gatrix.chm"));
}

// Runs chmls from fp-utils (the package that also compiles the help file) and returns its output.
QByteArray chmls(const QStringList &arguments)
{
    // A missing tool, a failing run or a run past 30 seconds ends the whole test with qFatal,
    // since no slot can go on without the tool's output.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("chmls"));
    if (program.isEmpty())
        qFatal("chmls not found: install the Debian package fp-utils");
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("chmls %s failed", qPrintable(arguments.join(QLatin1Char(' '))));
    return process.readAllStandardOutput();
}

// The (name, page) pairs of the table of contents, in order.
QList<QPair<QString, QString>> tableOfContents()
{
    // extracttoc writes the contents into a temporary folder that is removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    const QString tocPath = dir.filePath(QStringLiteral("toc.hhc"));
    chmls({QStringLiteral("extracttoc"), helpFile(), tocPath});
    QFile toc(tocPath);
    // An unreadable contents file gives an empty list, which then fails the comparison in the
    // slot.
    if (!toc.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(toc.readAll());
    // Each sitemap OBJECT yields its Name and, when present, its Local page; a heading without a
    // page, such as Registers, gives an empty second capture.
    static const QRegularExpression entry(
        QStringLiteral("<OBJECT type=\"text/sitemap\">\\s*<param name=\"Name\" value=\"([^\"]*)\">\\s*"
                       "(?:<param name=\"Local\" value=\"([^\"]*)\">)?"),
        QRegularExpression::CaseInsensitiveOption);
    QList<QPair<QString, QString>> entries;
    for (const QRegularExpressionMatch &match : entry.globalMatch(text))
        entries.append({match.captured(1), match.captured(2)});
    return entries;
}
// The texts of the program's own message boxes, as the sources hand them to ShowMessage, directly
// or through LinkOpen, adjacent literals joined.
QStringList programMessageTexts()
{
    // Matches ShowMessage( or, after LinkOpen(, the shortest stretch without a semicolon ending at
    // a comma, then QStringLiteral( holding one or more adjacent literals; group 1 keeps those
    // literals with their quotes.
    static const QRegularExpression call(QStringLiteral(
        "(?:ShowMessage\\(|LinkOpen\\([^;]*?,)\\s*QStringLiteral\\(((?:\\s*\"(?:[^\"\\\\]|\\\\.)*\")+)"
        "\\s*\\)"));
    // Captures the inside of one literal with escapes kept, so an escaped quote does not end it.
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList texts;
    // Every .cpp file under the source tree's src folder, subfolders included; files that cannot
    // be opened are skipped.
    QDirIterator files(QStringLiteral(DORVANE_SOURCE_DIR "/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &match : call.globalMatch(source)) {
            QString text;
            // Adjacent literals are joined, so QStringLiteral("Incorrect " "password.") gives
            // Incorrect password.
            for (const QRegularExpressionMatch &piece : literal.globalMatch(match.captured(1)))
                text += piece.captured(1);
            // Only escaped quotes are unescaped; any other escape stays as its two characters.
            texts.append(text.replace(QStringLiteral("\\\""), QStringLiteral("\"")));
        }
    }
    return texts;
}

// A page's text as a reader sees it: tags dropped, entities decoded, blanks collapsed.
QString visibleText(QString html)
{
    // Tags go before entities are decoded, so a decoded &lt; cannot be taken for the start of a
    // tag; &amp; comes last, so &amp;lt; ends as &lt;, not <.
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Every run of whitespace, line breaks included, becomes one space.
    return html.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}
} // namespace

class TestHelpFile : public QObject {
    Q_OBJECT
private slots:
    // The help file is built with the program; without it every slot would fail inside chmls.
    void initTestCase() { QVERIFY2(QFile::exists(helpFile()), qPrintable(helpFile() + " was not built")); }

    void tableOfContentsListsEveryPage()
    {
        const QList<QPair<QString, QString>> expected = {
            {QStringLiteral("Dorvane administration program"), QStringLiteral("index.html")},
            {QStringLiteral("The first day"), QStringLiteral("firstday.html")},
            {QStringLiteral("Starting the program and logging in"), QStringLiteral("start.html")},
            {QStringLiteral("Registers"), QString()},
            {QStringLiteral("Users"), QStringLiteral("users.html")},
            {QStringLiteral("Groups and access rights"), QStringLiteral("groups.html")},
            {QStringLiteral("Readers"), QStringLiteral("readers.html")},
            {QStringLiteral("Finding a user"), QStringLiteral("finduser.html")},
            {QStringLiteral("Rights overview"), QStringLiteral("overview.html")},
            {QStringLiteral("Cards"), QString()},
            {QStringLiteral("Writing a user card"), QStringLiteral("usercard.html")},
            {QStringLiteral("Writing a reader configuration card"), QStringLiteral("configcard.html")},
            {QStringLiteral("Writing a withdrawal card"), QStringLiteral("withdrawal.html")},
            {QStringLiteral("Reading a card"), QStringLiteral("reading.html")},
            {QStringLiteral("Verifying cards after writing"), QStringLiteral("verification.html")},
            {QStringLiteral("The card register"), QStringLiteral("register.html")},
            {QStringLiteral("Cards to rewrite"), QStringLiteral("stale.html")},
            {QStringLiteral("Ports and device mapping"), QStringLiteral("ports.html")},
            {QStringLiteral("The programmer simulator"), QStringLiteral("simulator.html")},
            {QStringLiteral("Setting"), QStringLiteral("setting.html")},
            {QStringLiteral("Backups"), QStringLiteral("backup.html")},
            {QStringLiteral("Questions an operator asks"), QStringLiteral("questions.html")},
            {QStringLiteral("Messages and what to do"), QStringLiteral("troubleshooting.html")},
            {QStringLiteral("The tables in other programs"), QStringLiteral("tables.html")},
            {QStringLiteral("Exporting tables"), QStringLiteral("export.html")},
            {QStringLiteral("Importing users"), QStringLiteral("import.html")},
        };
        // The whole list is compared, so order and headings without pages count too.
        QCOMPARE(tableOfContents(), expected);

        // Every page of the table is in the file.
        const QString listing =
            QString::fromUtf8(chmls({QStringLiteral("--no-page"), QStringLiteral("--name-only"),
                                     QStringLiteral("list"), helpFile()}));
        const QStringList names = listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Headings, whose page is empty, have no file to look for.
        for (const auto &[name, page] : expected) {
            if (!page.isEmpty())
                QVERIFY2(names.contains(QLatin1Char('/') + page),
                         qPrintable(page + QStringLiteral(" missing")));
        }
    }

    void pagesHaveTheirTitlesAndNoBrokenLinks()
    {
        QTemporaryDir dir;
        chmls({QStringLiteral("extractall"), helpFile(), dir.path()});
        // Takes href and src values up to any fragment; values holding a colon or starting with #
        // do not match, so outside addresses and in-page anchors go unchecked.
        static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"#:]+)(?:#[^\"]*)?\""));
        static const QRegularExpression title(QStringLiteral("<title>([^<]+)</title>"));
        // Maps each page to its name in the contents, the title the page must carry.
        const QMap<QString, QString> titles = [] {
            QMap<QString, QString> byPage;
            for (const auto &[name, page] : tableOfContents())
                if (!page.isEmpty())
                    byPage.insert(page, name);
            return byPage;
        }();
        const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("*.html")});
        // With equal counts, and each page's title looked up below, an extracted page missing from
        // the contents gets an empty expected title and fails.
        QCOMPARE(pages.size(), titles.size()); // no page outside the table of contents
        for (const QString &page : pages) {
            QFile file(dir.filePath(page));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            QCOMPARE(title.match(html).captured(1), titles.value(page));
            for (const QRegularExpressionMatch &match : link.globalMatch(html))
                QVERIFY2(QFile::exists(dir.filePath(match.captured(1))),
                         qPrintable(page + QStringLiteral(" links to missing ") + match.captured(1)));
        }
    }

    // The troubleshooting page quotes every message box of the program exactly, trailing blanks
    // included.
    void troubleshootingPageQuotesEveryProgramMessage()
    {
        const QStringList texts = programMessageTexts();
        // A known message guards against the pattern silently finding nothing.
        QVERIFY2(texts.contains(QStringLiteral("Incorrect password.")), "the message texts were not found");
        QTemporaryDir dir;
        chmls({QStringLiteral("extractall"), helpFile(), dir.path()});
        QFile page(dir.filePath(QStringLiteral("troubleshooting.html")));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = visibleText(QString::fromUtf8(page.readAll()));
        // Each message's whitespace is collapsed the same way as the page's, so a break in the
        // source text matches a space or break in the page.
        for (const QString &message : texts)
            QVERIFY2(text.contains(QString(message).replace(QRegularExpression(QStringLiteral("\\s+")),
                                                            QStringLiteral(" "))),
                     qPrintable(QStringLiteral("missing: \"%1\"").arg(message)));
    }

    void helpFileIsLookedUpInTheWorkingDirectory()
    {
        // The start directory is restored before any check, so a failing comparison does not leave
        // the process in a temporary folder.
        const QString startDirectory = QDir::currentPath();
        QTemporaryDir first;
        QTemporaryDir second;
        ShellOpenRecorder shell;
        MessageRecorder messages;

        QVERIFY(QDir::setCurrent(first.path()));
        OpenHelpFile(); // no file there: the desktop is asked all the same, the program says nothing
        QVERIFY(QDir::setCurrent(second.path()));
        OpenHelpFile();
        QVERIFY(QDir::setCurrent(startDirectory));

        // One request per call, each built from the absolute path in the directory current at that
        // call, although neither folder holds the file.
        QCOMPARE(shell.requests.size(), 2);
        QCOMPARE(shell.requests[0].address,
                 QUrl::fromLocalFile(QDir(first.path()).absoluteFilePath(QStringLiteral("gatrix.chm"))));
        QCOMPARE(shell.requests[1].address,
                 QUrl::fromLocalFile(QDir(second.path()).absoluteFilePath(QStringLiteral("gatrix.chm"))));
        // Only the first request's show mode is checked.
        QCOMPARE(shell.requests[0].showMode, ShellShowMode::Maximised);
        QVERIFY(messages.boxes.isEmpty());
    }
};

QTEST_MAIN(TestHelpFile)
#include "TestHelpFile.moc"
