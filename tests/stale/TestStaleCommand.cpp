// dorvane-tables stale: its exit status for cron, its CSV and what it says on a folder without a
// usable register.
#include "records/PagesFixture.h"
#include "register/CardRegister.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// exitCode stays -1 when the program does not finish in time, so any expected status then fails to
// compare.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs the built dorvane-tables with "stale" before the arguments, waiting at most 30 seconds; a
// timeout returns the default Run.
Run stale(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(DORVANE_BIN_DIR "/dorvane-tables"), QStringList{"stale"} + arguments);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

// Builds a Staff card with system code 4711 whose rights hold one bit per reader: reader r sets
// 0x80 >> ((r-1) % 8) in byte (r-1) / 8, so reader 3 is 0x20 of byte 0 and reader 9 is 0x80 of
// byte 1.
CardRecord nowakCard(const QList<int> &readers)
{
    CardRecord card;
    card.when = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    card.systemCode = 4711;
    card.cardNumber = 7;
    card.holderNumber = 7;
    card.surname = QStringLiteral("Nowak");
    card.group = QStringLiteral("Staff");
    card.rights = QByteArray(12, '\0');
    for (int r : readers)
        card.rights[(r - 1) / 8] = char(uchar(card.rights[(r - 1) / 8]) | (0x80 >> ((r - 1) % 8)));
    return card;
}

} // namespace

class TestStaleCommand : public QObject {
    Q_OBJECT
private slots:
    // Statuses checked: 0 without a register, with an unreadable one or with a matching card; 3
    // when the card opens a reader its group does not give; 4 when it lacks one the group gives.
    void exitStatus_data()
    {
        QTest::addColumn<QString>("registerState"); // "none", "damaged" or the card's readers, "1,2"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("row");  // a CSV row that must be there
        QTest::addColumn<QString>("note"); // on standard error
        // The tables: Staff may pass readers 1 and 2; Nowak (7) is of Staff.
        QTest::newRow("no register") << "none" << 0 << QString() << "No card register in this folder";
        QTest::newRow("damaged register")
            << "damaged" << 0 << QString() << "The card register cannot be read";
        QTest::newRow("card as the tables give") << "1,2" << 0 << QString() << "0 cards to rewrite";
        // Reader 3 lies outside Staff's readers 1 and 2.
        QTest::newRow("card opens a reader denied") << "1,2,3" << 3 << ",rewrite,7,Nowak,,Staff,Staff,"
                                                    << "1 cards to rewrite (1 open readers";
        QTest::newRow("card lacks a reader") << "1" << 4 << ",rewrite,7,Nowak,,Staff,Staff,"
                                             << "1 cards to rewrite";
    }

    void exitStatus()
    {
        QFETCH(QString, registerState);
        QFETCH(int, exitCode);
        QFETCH(QString, row);
        QFETCH(QString, note);
        ProgramTables tables;
        putGroup(*tables.groups, 1, QStringLiteral("Staff"), {1, 2});
        putUser(*tables.users, 7, QStringLiteral("Nowak"), QStringLiteral("Staff"));
        putReader(*tables.readers, 3, QStringLiteral("Server room"));
        // An unreadable register must still give status 0, a note on standard error and the header
        // on standard output.
        if (registerState == QLatin1String("damaged")) {
            QFile file(tables.path(QStringLiteral("karty.dbf")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a table");
        } else if (registerState != QLatin1String("none")) {
            QList<int> readers;
            for (const QString &reader : registerState.split(QLatin1Char(',')))
                readers.append(reader.toInt());
            CardRegister(tables.dir.path()).append(nowakCard(readers));
        }

        const Run run = stale({tables.dir.path()});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(note), qPrintable(run.err));
        // Every case, even without a register, prints the UTF-8 byte order mark and then the
        // header.
        QVERIFY(run.out.startsWith("\xEF\xBB\xBF"
                                   "AS_OF,LIST,NUMBER,"));
        QVERIFY2(row.isEmpty() || run.out.contains(row.toUtf8()), run.out.constData());
        // With status 3 the reader that the card opens against the tables also gets a row, named
        // from the readers table.
        if (exitCode == 3)
            QVERIFY2(run.out.contains(",reader,3,,Server room,,,,,3,,1,\r\n"), run.out.constData());
        if (row.isEmpty())
            QCOMPARE(run.out.count("\r\n"), 1); // the header alone

        // The same into a file, the standard output then empty.
        const QString out = tables.path(QStringLiteral("stale.csv"));
        // With --out, the status and the number of CRLF lines must equal those of the run to
        // standard output.
        const Run toFile = stale({tables.dir.path(), QStringLiteral("--out"), out});
        QCOMPARE(toFile.exitCode, exitCode);
        QVERIFY(toFile.out.isEmpty());
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll().count("\r\n"), run.out.count("\r\n"));
    }

    void wrongCommandLinesAndFolders()
    {
        // Status 2 covers no folder, two folders, --out without a file and a system code that is
        // not a number.
        QCOMPARE(stale({}).exitCode, 2);
        QCOMPARE(stale({QStringLiteral("a"), QStringLiteral("b")}).exitCode, 2);
        QCOMPARE(stale({QStringLiteral("a"), QStringLiteral("--out")}).exitCode, 2);
        QCOMPARE(stale({QStringLiteral("a"), QStringLiteral("--system-code"), QStringLiteral("x")}).exitCode,
                 2);
        // A missing folder gives status 1, with the program's name before the message.
        const Run missing = stale({QStringLiteral("/nonexistent-folder")});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.startsWith(QStringLiteral("dorvane-tables: ")), qPrintable(missing.err));

        // Another system code than the cards': nothing of theirs is out there.
        ProgramTables tables;
        putGroup(*tables.groups, 1, QStringLiteral("Staff"), {1});
        putUser(*tables.users, 7, QStringLiteral("Nowak"), QStringLiteral("Staff"));
        CardRegister(tables.dir.path()).append(nowakCard({1, 2}));
        // Staff may pass reader 1 only, but the card with its own code 4711 opens readers 1 and 2,
        // hence status 3; asking about code 12 finds none of its cards, hence 0.
        QCOMPARE(stale({tables.dir.path()}).exitCode, 3);
        QCOMPARE(stale({tables.dir.path(), QStringLiteral("--system-code"), QStringLiteral("12")}).exitCode,
                 0);
    }
};

QTEST_GUILESS_MAIN(TestStaleCommand)
#include "TestStaleCommand.moc"
