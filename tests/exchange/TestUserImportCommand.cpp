// dorvane-tables import-users: what it prints, its exit status and what it leaves in the tables.
#include "platform/dbase/Table.h"
#include "platform/dbase/TableFixture.h"
#include "platform/registry/SettingsFixture.h"
#include "register/CardRegister.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

struct Run {
    // -1 with empty texts is what a run that did not finish returns, so it fails any exit status
    // comparison.
    int exitCode = -1;
    QString out;
    QString err;
};

// A folder with the group Staff and user 1.
void prepare(const TableFolder &folder)
{
    Table groups(folder.groups());
    groups.open();
    groups.insert();
    groups.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Staff"));
    groups.post();
    Table table(folder.users());
    table.open();
    addUser(table, {1, QStringLiteral("First")});
}

Run importUsers(const QStringList &arguments)
{
    QProcess process;
    // The command runs from the build's bin folder with "import-users" followed by the folder and
    // file arguments.
    process.start(QStringLiteral(DORVANE_BIN_DIR "/dorvane-tables"), QStringList{"import-users"} + arguments);
    // A run still going after 30 seconds returns the default Run.
    if (!process.waitForFinished(30000))
        return {};
    // Both output streams are decoded as UTF-8 for comparison with the expected texts.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestUserImportCommand : public QObject {
    Q_OBJECT

private slots:
    void exitStatusAndMessages_data();
    void exitStatusAndMessages();
    void refusedWhileTheProgramHoldsTheTables();
    void endlessOrHugeInputIsRefused_data();
    void endlessOrHugeInputIsRefused();
    void skipsNumbersWhoseCardIsOutThere_data();
    void skipsNumbersWhoseCardIsOutThere();
};

void TestUserImportCommand::endlessOrHugeInputIsRefused_data()
{
    QTest::addColumn<QString>("input"); // HUGE: a sparse file past the limit; a path otherwise
    QTest::addColumn<QString>("err");
    // /dev/zero never ends; it is refused for not being a regular file before anything is read.
    QTest::newRow("/dev/zero")
        << "/dev/zero"
        << "dorvane-tables: /dev/zero is not a regular file: an import reads a CSV file. No "
           "user was imported.\n";
    QTest::newRow("a folder") << "/"
                              << "dorvane-tables: Cannot open /: file to open is a directory. No user was "
                                 "imported.\n";
    // The sparse file is 3 × 1024 MB, shown as 3072.0 MB against the 64 MB limit.
    QTest::newRow("past the limit")
        << "HUGE"
        << "dorvane-tables: HUGE holds 3072.0 MB: an import reads files of at most 64 MB. "
           "No user was imported.\n";
}

// Ended at once with the reason, nothing read into memory, the tables as they were.
void TestUserImportCommand::endlessOrHugeInputIsRefused()
{
    QFETCH(QString, input);
    QFETCH(QString, err);
    TableFolder folder;
    const QString huge = folder.path(QStringLiteral("huge.csv"));
    // The marker HUGE is replaced by the real path in both the argument and the expected message.
    if (input == QLatin1String("HUGE")) {
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(3LL * 1024 * 1024 * 1024)); // sparse: no disk space taken
        input = huge;
        err.replace(QLatin1String("HUGE"), huge);
    }
    const QByteArray before = fileBytes(folder.users());
    // The arguments are the tables' folder, then the input.
    const Run run = importUsers({folder.dir().path(), input});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, err);
    QCOMPARE(fileBytes(folder.users()), before);
    // No backups folder means the refusal comes before the backup step.
    QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("backups"))));
}

void TestUserImportCommand::exitStatusAndMessages_data()
{
    QTest::addColumn<QByteArray>("csv"); // empty: no such file
    QTest::addColumn<bool>("extraArgument");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // DIR and FILE stand for the folder and the CSV file
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("users"); // in the table afterwards
    // An import that stores users backs the tables up first and names the archive on its first line.
    QTest::addColumn<bool>("backedUp");

    // User 1 exists, so the two new users get numbers 2 and 3 and the table ends with 3 records.
    QTest::newRow("added") << QByteArray("SURNAME;NAME;GROUP\nNowak;Anna;Staff\nLis;Jan;Staff\n") << false
                           << 0 << "read FILE as UTF-8\nadded 2 users to DIR/osoby.dbf, numbers 2 to 3\n"
                           << QString() << 3 << true;
    // Every problem is counted in the closing line, here 3, and each is printed as FILE:line:
    // text, with exit status 1.
    QTest::newRow("errors with their lines")
        << QByteArray("SURNAME,NAME,GROUP\nNowak,Anna,Staff\nLis,Jan,Nobody\nKot,Ewa\n") << false << 1
        << "read FILE as UTF-8\n"
        << "FILE:3: No group is named \"Nobody\".\n"
           "FILE:4: The row has 2 fields where the header has 3.\n"
           "FILE:4: GROUP is empty.\n"
           "dorvane-tables: 3 errors; no user was imported.\n"
        << 1 << false;
    // One problem gives the singular "1 error".
    QTest::newRow("mixed encodings: the encoding said, the UTF-8 row refused")
        << QByteArray("SURNAME,NAME,GROUP\n\xC5\x81\x6F\xC5\x9B,Ewa,Staff\nW\xF3jcik,Jan,Staff\n") << false
        << 1 << "read FILE as Windows-1250 (line 3 is not UTF-8)\n"
        << "FILE:2: SURNAME is written in UTF-8, but the file is read as Windows-1250 (line 3 is not UTF-8): "
           "save the whole file in one encoding.\n"
           "dorvane-tables: 1 error; no user was imported.\n"
        << 1 << false;
    // An empty csv leaves the file unwritten, so the command meets a missing file.
    QTest::newRow("no such file")
        << QByteArray() << false << 1 << QString()
        << "dorvane-tables: Cannot open FILE: No such file or directory. No user was "
           "imported.\n"
        << 1 << false;
    // An extra argument gives exit status 2. Only the start of the usage text is fixed, since err
    // is compared as a prefix.
    QTest::newRow("wrong command line") << QByteArray("SURNAME,NAME,GROUP\n") << true << 2 << QString()
                                        << "usage: dorvane-tables" << 1 << false;
}

void TestUserImportCommand::exitStatusAndMessages()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, extraArgument);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, users);
    QFETCH(bool, backedUp);
    // The settings give system code 1, which no card uses here.
    TempConfigHome home;
    home.writeSettingsFile(TempConfigHome::keyFile("\"Port\"=dword:00000001\n\"sys_nr\"=\"1\"\n"));
    TableFolder folder;
    prepare(folder);
    const QString file = folder.path(QStringLiteral("users.csv"));
    if (!csv.isEmpty())
        writeFileBytes(file, csv);
    const QByteArray before = fileBytes(folder.users());

    QStringList arguments{folder.dir().path(), file};
    if (extraArgument)
        arguments << QStringLiteral("more");
    const Run run = importUsers(arguments);
    // text is taken by value, so each call replaces DIR and FILE in its own copy of the expected
    // text.
    const auto placed = [&](QString text) {
        return text.replace(QLatin1String("DIR"), folder.dir().path()).replace(QLatin1String("FILE"), file);
    };
    QCOMPARE(run.exitCode, exitCode);
    const QStringList archives =
        QDir(folder.path(QStringLiteral("backups"))).entryList({QStringLiteral("auto-dorvane-*.tar")});
    QCOMPARE(archives.size(), backedUp ? 1 : 0);
    QString printed = run.out;
    if (backedUp) { // after the line that names the encoding
        const QString line = QStringLiteral("backed up the tables into %1\n")
                                 .arg(folder.path(QStringLiteral("backups/")) + archives.first());
        // The backup line sits right after the encoding line. Once it is found there and removed,
        // the rest of the output is compared exactly.
        const qsizetype at = printed.indexOf(QLatin1Char('\n')) + 1;
        QVERIFY2(printed.mid(at).startsWith(line), qPrintable(printed));
        printed.remove(at, line.size());
    }
    QCOMPARE(printed, placed(out));
    QVERIFY2(run.err.startsWith(placed(err)), qPrintable(run.err));
    // Only a failed run is checked against the earlier table bytes; a successful one changes them.
    if (exitCode != 0)
        QCOMPARE(fileBytes(folder.users()), before);
    Table table(folder.users());
    table.open();
    QCOMPARE(table.recordCount(), users);
}

void TestUserImportCommand::refusedWhileTheProgramHoldsTheTables()
{
    TableFolder folder;
    const QString file = folder.path(QStringLiteral("users.csv"));
    // This CSV has an empty GROUP, yet the expected message is the in-use one, so the tables being
    // held is checked before the file is read.
    writeFileBytes(file, "SURNAME,NAME,GROUP\nNowak,Anna,\n");
    // Kept open by this process for the whole run, as the running program would hold it.
    Table held(folder.users()); // as the running program holds it
    held.open();
    const QByteArray before = fileBytes(folder.users());
    const Run run = importUsers({folder.dir().path(), file});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err,
             QStringLiteral("dorvane-tables: the tables in %1 are in use by the program; close it and "
                            "import again. No user was imported.\n")
                 .arg(folder.dir().path()));
    QCOMPARE(fileBytes(folder.users()), before);
}

// Numbers whose card the register holds as still out there, for the system code of the program's
// settings, are not given; without settings every number is, and the output says so.
void TestUserImportCommand::skipsNumbersWhoseCardIsOutThere_data()
{
    QTest::addColumn<QByteArray>("settings"); // empty: none
    QTest::addColumn<QString>("out");
    const QString skipped = "Number 2 skipped: Nowak Anna's card of 2025-01-02 is not withdrawn.\n";
    // System code 7 matches the card's, so number 2 is skipped and the two users get 3 and 4.
    QTest::newRow("card of the system code") << QByteArray("\"Port\"=dword:00000001\n\"sys_nr\"=\"7\"\n")
                                             << "added 2 users to DIR/osoby.dbf, numbers 3 to 4\n" + skipped;
    // With code 8 the card for code 7 is not looked at, so numbering runs on from 2.
    QTest::newRow("card of another system code") << QByteArray("\"Port\"=dword:00000001\n\"sys_nr\"=\"8\"\n")
                                                 << "added 2 users to DIR/osoby.dbf, numbers 2 to 3\n";
    // Without settings there is no system code, so no card is looked for and a note follows.
    QTest::newRow("no settings") << QByteArray()
                                 << "added 2 users to DIR/osoby.dbf, numbers 2 to 3\nThe program has no "
                                    "settings yet, so no system code: new numbers are given without looking "
                                    "for cards still out there.\n";
}

void TestUserImportCommand::skipsNumbersWhoseCardIsOutThere()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, out);
    TempConfigHome home;
    if (!settings.isEmpty())
        home.writeSettingsFile(TempConfigHome::keyFile(settings));
    TableFolder folder;
    prepare(folder);
    // The card is for number 2, the next number after user 1, and is appended to the register kept
    // in the tables' folder.
    CardRecord card;
    card.when = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
    card.systemCode = 7;
    card.cardNumber = card.holderNumber = 2;
    card.surname = QStringLiteral("Nowak");
    card.name = QStringLiteral("Anna");
    CardRegister(folder.dir().path()).append(card);
    const QString file = folder.path(QStringLiteral("users.csv"));
    writeFileBytes(file, "SURNAME,NAME,GROUP\nKos,Ewa,Staff\nLis,Jan,Staff\n");

    const Run run = importUsers({folder.dir().path(), file});
    QCOMPARE(run.exitCode, 0);
    // section from field 2 drops the first two lines, the encoding and the backup lines, and a
    // successful import prints both.
    const QString printed = run.out.section(QLatin1Char('\n'), 2); // after the encoding's and the backup's lines
    QCOMPARE(printed, QString(out).replace(QLatin1String("DIR"), folder.dir().path()));
}

QTEST_GUILESS_MAIN(TestUserImportCommand)
#include "TestUserImportCommand.moc"
