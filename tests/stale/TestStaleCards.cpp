// The comparison of the cards out there with the tables now: which card counts, which holders must
// have their card written again, which cards belong to people who are gone, the counts per reader,
// the exit status of the command line, and a folder whose register is missing or damaged.
#include "common/TestSupport.h"
#include "platform/csv/CsvWriter.h"
#include "records/ReaderRanges.h"
#include "register/CardRegister.h"
#include "stale/RegisterCards.h"
#include "stale/StaleCards.h"
#include "stale/StaleReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Registers QList<CardRecord> with Qt's meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(QList<CardRecord>)

namespace {

// Every card gets this code, and the comparison is asked about it; one row adds 1 to it to build a
// card of another system.
constexpr int32_t kSystemCode = 4711;

// Packs reader numbers into a 12-byte bitmap, highest bit first: reader r sets 0x80 >> ((r-1)%8)
// in byte (r-1)/8. So reader 1 sets 0x80 in byte 0, reader 3 sets 0x20 in byte 0, and reader 9
// sets 0x80 in byte 1. Valid for readers 1 to 96.
QByteArray rightsBytes(const QList<int> &readers)
{
    QByteArray bytes(12, '\0');
    for (int r : readers)
        bytes[(r - 1) / 8] = char(uchar(bytes[(r - 1) / 8]) | (0x80 >> ((r - 1) % 8)));
    return bytes;
}

CardRecord card(qint64 number, const QString &surname, const QString &name, const QString &group,
                const QList<int> &readers, int index = 0, CardKind kind = CardKind::UserCard)
{
    CardRecord c;
    c.kind = kind;
    // Each index adds a minute to the write time, so index 2 is written at 9:02 and a higher index
    // is also a later record.
    c.when = QDateTime(QDate(2026, 3, 1), QTime(9, 0)).addSecs(60 * index);
    c.systemCode = kSystemCode;
    c.cardNumber = int32_t(number);
    c.index = index;
    c.holderNumber = number;
    c.surname = surname;
    c.name = name;
    // Withdrawals keep the holder's names but carry no group and no rights.
    if (kind != CardKind::Withdrawal) {
        c.group = group;
        c.rights = rightsBytes(readers);
    }
    return c;
}

// The card of user 7 in group Staff, which tablesNow can keep, regroup, rename or remove.
CardRecord anna(const QList<int> &readers, int index = 0, CardKind kind = CardKind::UserCard)
{
    return card(7, QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("Staff"), readers, index,
                kind);
}

CardRecord withdrawal(qint64 number, int index)
{
    return card(number, QStringLiteral("Nowak"), QStringLiteral("Anna"), {}, {}, index, CardKind::Withdrawal);
}

// Sets how the write ended. The default NotVerified means a row like the failed withdrawal only
// changes the outcome.
CardRecord ended(CardRecord c, CardOutcome outcome, Verification verification = Verification::NotVerified)
{
    c.outcome = outcome;
    c.verification = verification;
    return c;
}

// Builds the tables' rights set, with reader r at bit r-1, the same numbering rightsBytes uses on
// cards.
RightsOverview::Rights rights(const QList<int> &readers)
{
    RightsOverview::Rights r;
    for (int reader : readers)
        r.set(size_t(reader - 1));
    return r;
}

// Groups Staff (rights as given) and Guests (reader 3); readers 1 Door, 2 Lab, 3 Gate; user 7 as
// given ("" for none) and user 8 Lis Jan of Guests, who has no card.
RightsOverview tablesNow(const QList<int> &staff, const QString &user7, const QString &group7)
{
    RightsOverview now;
    now.addGroup(QStringLiteral("Staff"), rights(staff));
    now.addGroup(QStringLiteral("Guests"), rights({3}));
    // Empty user7 text leaves number 7 out of the users, which is the "user removed" case.
    // Otherwise the first word becomes the surname and the rest the name.
    if (!user7.isEmpty())
        now.addUser(7, user7.section(QLatin1Char(' '), 0, 0), user7.section(QLatin1Char(' '), 1), group7);
    now.addUser(8, QStringLiteral("Lis"), QStringLiteral("Jan"), QStringLiteral("Guests"));
    now.setReaderName(1, QStringLiteral("Door"));
    now.setReaderName(2, QStringLiteral("Lab"));
    now.setReaderName(3, QStringLiteral("Gate"));
    // Called after every group and user is added; countsOrderAndStatus adds user 9 later and calls
    // it again.
    now.assignUsers();
    return now;
}

// An empty reader set is shown as "-", so every column still appears in the compact descriptions.
QString ranges(const RightsOverview::Rights &r)
{
    const QString text = readerRanges(r);
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// One row per stale holder, in list order: number, group on the card > group now, index, readers
// the card opens that the tables deny, and readers the tables grant that the card lacks. For
// example, "7 Staff>Staff i0 opens 2 lacks -".
QString describeHolders(const stale::Lists &lists)
{
    QStringList rows;
    for (const stale::StaleHolder &h : lists.holders)
        rows.append(QStringLiteral("%1 %2>%3 i%4 opens %5 lacks %6")
                        .arg(h.number)
                        .arg(h.groupOnCard, h.groupNow)
                        .arg(h.index)
                        .arg(ranges(h.opensDenied), ranges(h.missing)));
    return rows.join(QStringLiteral("; "));
}

// One row per gone card: number, names on the card, index, the holderNow text, and the readers the
// card opens.
QString describeGone(const stale::Lists &lists)
{
    QStringList rows;
    for (const stale::GoneCard &g : lists.gone)
        rows.append(QStringLiteral("%1 %2 %3 i%4 now %5 opens %6")
                        .arg(g.number)
                        .arg(g.surname, g.name)
                        .arg(g.index)
                        .arg(stale::holderNow(g), ranges(g.opens)));
    return rows.join(QStringLiteral("; "));
}

} // namespace

class TestStaleCards : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the register records, Staff's readers now, user 7's names and group now, and
    // the expected holder and gone descriptions. User 8 always exists and has no card, so it must
    // never appear.
    void comparison_data()
    {
        QTest::addColumn<QList<CardRecord>>("cards");
        QTest::addColumn<QList<int>>("staffNow");
        QTest::addColumn<QString>("user7"); // "" when removed
        QTest::addColumn<QString>("group7");
        QTest::addColumn<QString>("holders");
        QTest::addColumn<QString>("gone");

        const QString anna7 = QStringLiteral("Nowak Anna");
        const QString staff = QStringLiteral("Staff");
        QTest::newRow("card as the tables give")
            << QList<CardRecord>{anna({1, 2, 3})} << QList<int>{1, 2, 3} << anna7 << staff << ""
            << "";
        // The card opens readers 1-3 while Staff now grants 1 and 3, so reader 2 is opened against
        // the tables.
        QTest::newRow("group given fewer rights") << QList<CardRecord>{anna({1, 2, 3})} << QList<int>{1, 3}
                                                  << anna7 << staff << "7 Staff>Staff i0 opens 2 lacks -"
                                                  << "";
        QTest::newRow("group given more rights") << QList<CardRecord>{anna({1, 2})} << QList<int>{1, 2, 3}
                                                 << anna7 << staff << "7 Staff>Staff i0 opens - lacks 3"
                                                 << "";
        QTest::newRow("rights both taken and given") << QList<CardRecord>{anna({1, 2})} << QList<int>{2, 3}
                                                     << anna7 << staff << "7 Staff>Staff i0 opens 1 lacks 3"
                                                     << "";
        // Guests grants only reader 3, so the card's readers 1-2 are denied now.
        QTest::newRow("user moved to another group")
            << QList<CardRecord>{anna({1, 2, 3})} << QList<int>{1, 2, 3} << anna7 << "Guests"
            << "7 Staff>Guests i0 opens 1-2 lacks -"
            << "";
        // The group now is a name that is no group in the tables, so all three readers the card
        // opens are denied.
        QTest::newRow("group removed")
            << QList<CardRecord>{anna({1, 2, 3})} << QList<int>{1, 2, 3} << anna7 << "Lack of assignment!"
            << "7 Staff>Lack of assignment! i0 opens 1-3 lacks -"
            << "";
        // With no user 7, the card is listed as gone rather than as a holder to rewrite.
        QTest::newRow("user removed") << QList<CardRecord>{anna({1, 2, 3})} << QList<int>{1, 2, 3} << ""
                                      << ""
                                      << ""
                                      << "7 Nowak Anna i0 now removed opens 1-3";
        // A gone card that opens no reader is not listed at all.
        QTest::newRow("removed user's card opened nothing")
            << QList<CardRecord>{anna({})} << QList<int>{1, 2, 3} << ""
            << ""
            << ""
            << "";
        // The names on the card differ from user 7's names now, so the card is gone even though
        // the number exists, and no holder row is produced.
        QTest::newRow("number reused by another person")
            << QList<CardRecord>{anna({1, 2, 3})} << QList<int>{1, 2, 3} << "Lis Ewa" << staff << ""
            << "7 Nowak Anna i0 now Lis Ewa opens 1-3";
        // The newer index-1 card matches the tables, yet the index-0 card of the earlier holder is
        // still listed as gone, with its own readers 1-2.
        QTest::newRow("reused number, new person's card written too")
            << QList<CardRecord>{anna({1, 2}),
                                 card(7, QStringLiteral("Lis"), QStringLiteral("Ewa"), staff, {1, 2, 3}, 1)}
            << QList<int>{1, 2, 3} << "Lis Ewa" << staff << ""
            << "7 Nowak Anna i0 now Lis Ewa opens 1-2";
        // Names are matched ignoring letter case and surrounding blanks.
        QTest::newRow("same person, other letter case and blanks")
            << QList<CardRecord>{card(7, QStringLiteral("NOWAK "), QStringLiteral("anna"), staff, {1, 2, 3})}
            << QList<int>{1, 2, 3} << anna7 << staff << ""
            << "";
        // Case folding also covers Polish letters, so the upper-case surname matches the
        // mixed-case one.
        QTest::newRow("same person, Polish letters in other letter case")
            << QList<CardRecord>{card(7, QStringLiteral("ŻÓŁW"), QStringLiteral("ANNA "), staff, {1, 2, 3})}
            << QList<int>{1, 2, 3} << QStringLiteral("Żółw Anna") << staff << ""
            << "";
        // Different letters are never folded together, so these two surnames are two people.
        QTest::newRow("another person, Polish letters")
            << QList<CardRecord>{card(7, QStringLiteral("Żółw"), QStringLiteral("Anna"), staff, {1, 2, 3})}
            << QList<int>{1, 2, 3} << QStringLiteral("Żółć Anna") << staff << ""
            << "7 Żółw Anna i0 now Żółć Anna opens 1-3";
        // A withdrawn card is in neither list, even when its user is gone.
        QTest::newRow("card withdrawn, user removed")
            << QList<CardRecord>{anna({1, 2, 3}), withdrawal(7, 0)} << QList<int>{1, 2, 3} << ""
            << ""
            << ""
            << "";
        QTest::newRow("card withdrawn, rights changed")
            << QList<CardRecord>{anna({1, 2, 3}), withdrawal(7, 0)} << QList<int>{1} << anna7 << staff << ""
            << "";
        // The card written after the withdrawal is out there again and is compared: it opens 2-3
        // while Staff grants only 1.
        QTest::newRow("card written after a withdrawal counts")
            << QList<CardRecord>{anna({1}), withdrawal(7, 0), anna({1, 2, 3})} << QList<int>{1} << anna7
            << staff << "7 Staff>Staff i0 opens 2-3 lacks -"
            << "";
        // Withdrawing index 0 leaves the duplicate at index 1 out there, and with user 7 removed
        // it is gone at i1.
        QTest::newRow("withdrawal of an older index leaves the duplicate")
            << QList<CardRecord>{anna({1}), anna({1, 2}, 1, CardKind::Duplicate), withdrawal(7, 0)}
            << QList<int>{1, 2, 3} << ""
            << ""
            << ""
            << "7 Nowak Anna i1 now removed opens 1-2";
        // Only the newest index is compared, so the older card with fewer rights is not reported.
        QTest::newRow("duplicate: only the newest counts")
            << QList<CardRecord>{anna({1, 2}), anna({1, 2, 3}, 1, CardKind::Duplicate)} << QList<int>{1, 2, 3}
            << anna7 << staff << ""
            << "";
        // The duplicate predates the change in rights, so it is reported under its own index 1.
        QTest::newRow("duplicate written before the change")
            << QList<CardRecord>{anna({1, 2, 3}), anna({1, 2, 3}, 1, CardKind::Duplicate)} << QList<int>{1, 3}
            << anna7 << staff << "7 Staff>Staff i1 opens 2 lacks -"
            << "";
        // In this row and the three after it, the rewrite is not Written-and-Verified, so the
        // first card still counts and reader 2 stays opened against the tables.
        QTest::newRow("rewrite that failed verification does not count")
            << QList<CardRecord>{anna({1, 2, 3}),
                                 ended(anna({1, 3}), CardOutcome::Failed, Verification::NoAnswer)}
            << QList<int>{1, 3} << anna7 << staff << "7 Staff>Staff i0 opens 2 lacks -"
            << "";
        QTest::newRow("rewrite recorded written but found wrong does not count")
            << QList<CardRecord>{anna({1, 2, 3}),
                                 ended(anna({1, 3}), CardOutcome::Written, Verification::OtherCode)}
            << QList<int>{1, 3} << anna7 << staff << "7 Staff>Staff i0 opens 2 lacks -"
            << "";
        QTest::newRow("rewrite still being written does not count")
            << QList<CardRecord>{anna({1, 2, 3}), ended(anna({1, 3}), CardOutcome::BeingWritten)}
            << QList<int>{1, 3} << anna7 << staff << "7 Staff>Staff i0 opens 2 lacks -"
            << "";
        QTest::newRow("rewrite of unknown outcome does not count")
            << QList<CardRecord>{anna({1, 2, 3}), ended(anna({1, 3}), CardOutcome::UnknownOutcome)}
            << QList<int>{1, 3} << anna7 << staff << "7 Staff>Staff i0 opens 2 lacks -"
            << "";
        // Only a rewrite that is Written and Verified replaces the earlier card, so nothing is
        // reported.
        QTest::newRow("verified rewrite counts")
            << QList<CardRecord>{anna({1, 2, 3}),
                                 ended(anna({1, 3}), CardOutcome::Written, Verification::Verified)}
            << QList<int>{1, 3} << anna7 << staff << ""
            << "";
        // A failed withdrawal leaves the card out there, so with the user removed it is gone.
        QTest::newRow("failed withdrawal does not withdraw")
            << QList<CardRecord>{anna({1, 2, 3}), ended(withdrawal(7, 0), CardOutcome::Failed)}
            << QList<int>{1, 2, 3} << ""
            << ""
            << ""
            << "7 Nowak Anna i0 now removed opens 1-3";
        // A card of another system code is ignored, even though its rights differ from the tables.
        CardRecord otherCode = anna({1, 2, 3});
        otherCode.systemCode = kSystemCode + 1;
        QTest::newRow("card of another system code")
            << QList<CardRecord>{otherCode} << QList<int>{1} << anna7 << staff << ""
            << "";
        QTest::newRow("no register") << QList<CardRecord>{} << QList<int>{1} << anna7 << staff << ""
                                     << "";
    }

    // Runs each row through compareRegister on the records in memory, then through
    // compareWithRegister on a register in a temporary folder, expecting the same text both ways.
    void comparison()
    {
        QFETCH(QList<CardRecord>, cards);
        QFETCH(QList<int>, staffNow);
        QFETCH(QString, user7);
        QFETCH(QString, group7);
        const RightsOverview now = tablesNow(staffNow, user7, group7);
        const stale::Lists lists = stale::compareRegister(now, cards, kSystemCode);
        QFETCH(QString, holders);
        QFETCH(QString, gone);
        QCOMPARE(describeHolders(lists), holders);
        QCOMPARE(describeGone(lists), gone);

        // The same cards read from a register file, as the window and the command read them.
        QTemporaryDir dir;
        // For the empty row no register is created, so compareWithRegister sees a folder without
        // one.
        if (!cards.isEmpty()) {
            CardRegister cardRegister(dir.path());
            for (const CardRecord &c : cards)
                cardRegister.append(c);
        }
        const stale::Lists read = stale::compareWithRegister(now, dir.path(), kSystemCode).lists;
        QCOMPARE(describeHolders(read), holders);
        QCOMPARE(describeGone(read), gone);
    }

    // Holders whose card opens a reader against the tables come first; the counts per reader take in
    // both lists; the command line's status follows what remains.
    void countsOrderAndStatus()
    {
        RightsOverview now = tablesNow({1, 2, 3}, QStringLiteral("Nowak Anna"), QStringLiteral("Staff"));
        // User 9 is added after tablesNow, so assignUsers runs again to place the new user in
        // Guests.
        now.addUser(9, QStringLiteral("Bąk"), QStringLiteral("Ola"), QStringLiteral("Guests"));
        now.assignUsers();
        const CardRecord jan =
            card(8, QStringLiteral("Lis"), QStringLiteral("Jan"), QStringLiteral("Guests"), {});
        const CardRecord ola =
            card(9, QStringLiteral("Bąk"), QStringLiteral("Ola"), QStringLiteral("Staff"), {2, 3});
        const CardRecord gone =
            card(12, QStringLiteral("Was"), QStringLiteral("Here"), QStringLiteral("Staff"), {3});

        // User 7's card matches, and user 8's card only lacks reader 3. With only a lacking
        // holder, the status is 4.
        stale::Lists lists = stale::compareRegister(now, {anna({1, 2, 3}), jan}, kSystemCode);
        QCOMPARE(describeHolders(lists), QStringLiteral("8 Guests>Guests i0 opens - lacks 3"));
        QCOMPARE(lists.exitStatus(), 4);

        // User 9's card opens reader 2, which Guests denies, so it is listed ahead of user 8 even
        // though it was passed after it. With denied openings, the status is 3.
        lists = stale::compareRegister(now, {jan, ola, gone}, kSystemCode);
        QCOMPARE(describeHolders(lists),
                 QStringLiteral("9 Staff>Guests i0 opens 2 lacks -; 8 Guests>Guests i0 opens - lacks 3"));
        // deniedOpenings is indexed from 0 for reader 1, so [1] is reader 2 and [2] is reader 3.
        QCOMPARE(lists.deniedOpenings[0], 0);
        QCOMPARE(lists.deniedOpenings[1], 1); // Ola's card
        QCOMPARE(lists.deniedOpenings[2], 1); // the gone card (Ola may pass 3 as a guest)
        QCOMPARE(lists.exitStatus(), 3);
        // Only readers with a non-zero count get a line, so reader 1 has none.
        QCOMPARE(stale::deniedOpeningLines(lists, now),
                 (QStringList{QStringLiteral("reader 2 Lab: 1 card opens it that the tables deny"),
                              QStringLiteral("reader 3 Gate: 1 card opens it that the tables deny")}));

        // The records repeat user 7's card and the gone card, and each pair counts once.
        lists = stale::compareRegister(now, {anna({1, 2, 3}), anna({1, 2, 3}), gone, gone}, kSystemCode);
        QCOMPARE(lists.deniedOpenings[2], 1); // a card written twice is one card
        // With every card as the tables give, the status is 0.
        QCOMPARE(stale::compareRegister(now, {anna({1, 2, 3})}, kSystemCode).exitStatus(), 0);
    }

    void csvHasEveryList()
    {
        const RightsOverview now = tablesNow({1}, QStringLiteral("Nowak Anna"), QStringLiteral("Staff"));
        // Staff grants only reader 1, so user 7's card opening 1-2 needs rewriting. Card 12 has no
        // user and so is gone, and its name contains a comma to test quoting.
        const stale::Lists lists =
            stale::compareRegister(now,
                                   {anna({1, 2}), card(12, QStringLiteral("Was"), QStringLiteral("Here, too"),
                                                       QStringLiteral("X"), {3})},
                                   kSystemCode);
        csv::Writer writer;
        stale::addCsvRecords(lists, now, QDateTime(QDate(2026, 3, 2), QTime(6, 30)), writer);
        // Skips the writer's first three bytes before decoding, then splits on the CRLF that ends
        // each record.
        const QStringList lines = QString::fromUtf8(writer.bytes().mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), stale::csvHeader().join(QLatin1Char(',')));
        // Reader rows come first, one per reader with a denied opening, before the rewrite and
        // gone rows.
        QCOMPARE(lines.value(1), QStringLiteral("2026-03-02 06:30:00,reader,2,,Lab,,,,,2,,1,"));
        QCOMPARE(lines.value(2), QStringLiteral("2026-03-02 06:30:00,reader,3,,Gate,,,,,3,,1,"));
        QCOMPARE(lines.value(3), QStringLiteral("2026-03-02 06:30:00,rewrite,7,Nowak,Anna,Staff,Staff,"
                                                "2026-03-01 09:00:00,0,2,,,Write the card again"));
        // The name containing a comma is quoted, and only the start of the gone row is compared.
        QVERIFY2(lines.value(4).startsWith(QStringLiteral("2026-03-02 06:30:00,gone,12,Was,\"Here, too\",,X,"
                                                          "2026-03-01 09:00:00,0,3,,,No user has number 12")),
                 qPrintable(lines.value(4)));
        // Header, two reader rows, one rewrite row, one gone row, and the empty text after the
        // final CRLF.
        QCOMPARE(lines.size(), 6); // the last line break ends the text
    }

    // The folder states: no register, an empty one, a damaged one, one of another layout. None
    // throws; each says why no card is listed.
    void registerStates_data()
    {
        QTest::addColumn<QByteArray>("content"); // "absent", "cards" or the file's bytes
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("cardsOut");
        // "absent" writes no file, "cards" builds a real register, and any other value is written
        // as the file's raw bytes; "cut" builds a register and then shortens it.
        QTest::newRow("absent") << QByteArray("absent") << QStringLiteral("No card register in this folder")
                                << 0;
        QTest::newRow("cards") << QByteArray("cards") << QString() << 1;
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("The card register cannot be read")
                                    << 0;
        QTest::newRow("cut short") << QByteArray("cut")
                                   << QStringLiteral(
                                          "The card register cannot be read, so no card can be listed: "
                                          "karty.dbf is damaged")
                                   << 0;
        // Forty bytes of 'x' stand where a table header is expected.
        QTest::newRow("damaged header")
            << QByteArray(40, 'x') << QStringLiteral("The card register cannot be read") << 0;
    }

    void registerStates()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("karty.dbf"));
        if (content == "cards" || content == "cut") {
            CardRegister cardRegister(dir.path());
            cardRegister.append(anna({1, 2}));
            // An index-0 card, then a duplicate at index 1, then a failed duplicate at index 2.
            // Exactly one card is expected out there: index 1, opening readers 1-3.
            cardRegister.append(anna({1, 2, 3}, 1, CardKind::Duplicate));
            cardRegister.append(ended(anna({1}, 2, CardKind::Duplicate), CardOutcome::Failed));
            if (content == "cut") { // the last record half gone, the header still counting it
                QFile file(path);
                // Drops the last 100 bytes, so the record count in the header no longer matches
                // the file.
                QVERIFY(file.resize(file.size() - 100));
            }
        } else if (content != "absent") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // No system code is passed in; the "cards" row expects the code read back to be
        // kSystemCode.
        const stale::RegisterCards read = stale::readRegisterCards(dir.path(), std::nullopt);
        QFETCH(QString, note);
        QFETCH(int, cardsOut);
        QVERIFY2(note.isEmpty() ? read.note.isEmpty() : read.note.startsWith(note), qPrintable(read.note));
        QCOMPARE(read.cardsOut.size(), cardsOut);
        if (content == "cards") {
            QCOMPARE(read.systemCode, std::optional<int32_t>(kSystemCode));
            QCOMPARE(read.cardsOut[0].index, 1);
            QCOMPARE(read.cardsOut[0].rights, rightsBytes({1, 2, 3}));
        }
    }
};

QTEST_GUILESS_MAIN(TestStaleCards)
#include "TestStaleCards.moc"
