// The dump's JSON text: every string is written as Qt's JSON writer writes it.
#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Wraps the text in a one-element array and strips the brackets, leaving the quoted string. For
// example, "a" becomes ["a"], then "a" with its quotes.
QByteArray qtJson(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

class TestJsonText : public QObject {
    Q_OBJECT

private slots:
    void everyCodeUnitAsQtWritesIt();
    void surrogatePairsAndMixedText_data();
    void surrogatePairsAndMixedText();
    void valuesOfEveryKind();
};

void TestJsonText::everyCodeUnitAsQtWritesIt()
{
    // Alone and between plain letters, so that both the runs and the single characters are seen.
    for (uint unit = 0; unit <= 0xffff; ++unit) {
        // All 65536 UTF-16 code units, lone surrogates included.
        const QChar c(static_cast<char16_t>(unit));
        for (const QString &text : {QString(c), QStringLiteral("ab") + c + QStringLiteral("cd")}) {
            // Stops at the first mismatch and names the unit as four hex digits with both outputs.
            if (jsonString(text) != qtJson(text))
                QFAIL(qPrintable(QStringLiteral("U+%1: %2 instead of %3")
                                     .arg(unit, 4, 16, QLatin1Char('0'))
                                     .arg(QString::fromUtf8(jsonString(text)), QString::fromUtf8(qtJson(text)))));
        }
    }
}

void TestJsonText::surrogatePairsAndMixedText_data()
{
    QTest::addColumn<QString>("text");
    // Both writers must give just the two quote marks.
    QTest::newRow("empty") << QString();
    QTest::newRow("pair") << QString::fromUtf16(u"\U0001F600");
    QTest::newRow("pair at the ends of plain text") << QString::fromUtf16(u"\U0001F600x\U00010000");
    // A lone or doubled surrogate must be handled however Qt handles it.
    QTest::newRow("high surrogate last") << QString::fromUtf16(u"ab\xD83D");
    QTest::newRow("low surrogate first") << QString::fromUtf16(u"\xDE00" "ab");
    QTest::newRow("two high surrogates") << QString::fromUtf16(u"\xD83D\xD83D\xDE00");
    // Quote, backslash, CR LF, tab, control 0x01, a non-ASCII letter and DEL, all among plain
    // letters.
    QTest::newRow("escapes among letters") << QStringLiteral("a\"b\\c\r\nd\te\x01ł\x7f");
}

void TestJsonText::surrogatePairsAndMixedText()
{
    QFETCH(QString, text);
    QCOMPARE(jsonString(text), qtJson(text));
}

void TestJsonText::valuesOfEveryKind()
{
    QCOMPARE(jsonValue(QVariant()), QByteArray("null"));
    QCOMPARE(jsonValue(true), QByteArray("true"));
    // The smallest 64-bit value must come out with all 19 digits, which a double cannot hold
    // exactly.
    QCOMPARE(jsonValue(qlonglong(-9223372036854775807LL - 1)), QByteArray("-9223372036854775808"));
    QCOMPARE(jsonValue(qlonglong(65535)), QByteArray("65535"));
    QCOMPARE(jsonValue(0.1), QByteArray("0.1"));
    // Infinity has no JSON form and is written as null.
    QCOMPARE(jsonValue(std::numeric_limits<double>::infinity()), QByteArray("null"));
    QCOMPARE(jsonValue(QDate(2026, 1, 2)), QByteArray("\"2026-01-02\""));
    // Byte arrays are written as quoted base64.
    QCOMPARE(jsonValue(QByteArray("\x01\xff")), QByteArray("\"Af8=\""));
    QCOMPARE(jsonValue(QStringLiteral("x\"")), QByteArray("\"x\\\"\""));
}

QTEST_GUILESS_MAIN(TestJsonText)
#include "TestJsonText.moc"
