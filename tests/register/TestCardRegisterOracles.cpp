// Other dBASE readers (Perl XBase, Python dbfread) open the card register and read every field as
// the program wrote it.
#include "CardRegisterFixture.h"
#include "OracleReaders.h"
#include "register/CardRegister.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Six records in all: three user cards with the Verified, NoAnswer and OtherCode verifications,
// made as a user card, a duplicate and a withdrawal, and three reader cards that differ only in
// their reader text.
QList<CardRecord> everyKind()
{
    CardRecord verified = userCard(0);
    verified.verification = Verification::Verified;
    CardRecord noAnswer = userCard(1, CardKind::Duplicate);
    noAnswer.verification = Verification::NoAnswer;
    noAnswer.role = QStringLiteral("User");
    CardRecord otherCode = userCard(1, CardKind::Withdrawal);
    otherCode.verification = Verification::OtherCode;
    otherCode.codeRead = QStringLiteral("1/7/2");
    return {verified,
            noAnswer,
            otherCode,
            readerCard(QStringLiteral("New reader")),
            readerCard(QStringLiteral("Existing reader")),
            readerCard(QStringLiteral("Change system code"))};
}

// Dates as the readers print them ("2025-03-03" or "20250303") in one form.
QList<QJsonArray> withPlainDates(QList<QJsonArray> rows)
{
    // Removing every hyphen from column 0 turns "2025-03-03" into "20250303", and a date already
    // printed plainly stays as it is; rows is taken by value, so the caller's list is left
    // unchanged.
    for (QJsonArray &row : rows)
        row[0] = row[0].toString().remove(QLatin1Char('-'));
    return rows;
}

} // namespace

class TestCardRegisterOracles : public QObject {
    Q_OBJECT

private slots:
    void othersReadTheRegister_data();
    void othersReadTheRegister();
};

void TestCardRegisterOracles::othersReadTheRegister_data()
{
    QTest::addColumn<QString>("reader");
    // The second column picks which outside program readerOracle runs on the register file.
    QTest::newRow("Perl XBase") << "perl";
    QTest::newRow("dbfread") << "python";
}

void TestCardRegisterOracles::othersReadTheRegister()
{
    QFETCH(QString, reader);
    QTemporaryDir dir;
    CardRegister cards(dir.path());
    for (const CardRecord &card : everyKind())
        cards.append(card);
    // The table is handed over as cp1250; when no program is found, the test is skipped with
    // oracle.missing as its message instead of failing.
    const Oracle oracle = readerOracle(reader, cards.filePath(), QStringLiteral("cp1250"));
    if (oracle.program.isEmpty())
        QSKIP(qPrintable(oracle.missing));

    // Both sides go through withPlainDates before compareRows, so a reader printing dates with
    // hyphens compares equal to one without them.
    const QList<QJsonArray> found = withPlainDates(runOracle(oracle));
    QCOMPARE(found.size(), everyKind().size());
    compareRows(found, withPlainDates(ourRows(cards.filePath())));
    // And what the program itself reads back is what it wrote.
    QCOMPARE(found[0][0].toString(), QStringLiteral("20250303"));
    // Row 0 is the verified user card from everyKind and row 5 the last reader card; the two
    // Polish texts pin the decoding, since two readers that decoded the table alike but wrongly
    // would still agree in compareRows.
    QCOMPARE(found[0][7].toString(), QStringLiteral("Żółkiewski"));
    QCOMPARE(found[2][2].toString(), QStringLiteral("Withdrawal card"));
    QCOMPARE(found[5][12].toString(), QStringLiteral("Brama główna"));
}

QTEST_GUILESS_MAIN(TestCardRegisterOracles)
#include "TestCardRegisterOracles.moc"
