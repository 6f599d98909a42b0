/*
 * Exercises regfile's reading and writing of REGEDIT4 text. parse turns bytes into a ParseResult
 * that holds either a Document of Sections and Values or an error with a line and a reason, and
 * serialize turns a Document back into bytes. The tests check every value form the reader accepts,
 * the exact text the writer emits, that writing then reading gives back the same values and the
 * same bytes, and that each kind of damage is named with its line. They also read very large files
 * whole. Values are built with Value::fromText or Value::fromDword, or by filling form, type and
 * bytes by hand.
 */
#include "platform/registry/RegFileFormat.h"

#include <QTest>

using regfile::Value;

class TestRegFileFormat : public QObject {
    Q_OBJECT
private slots:
    // One file holding a comment line, CRLF line ends, a quoted text with escaped quotes and
    // backslashes, and the default value written as @. It also holds plain and typed hex, a hex
    // list continued with a trailing backslash onto an indented line, an empty hex list, and a
    // name repeated in other case.
    void readsEveryValueForm()
    {
        const QByteArray content = "\xEF\xBB\xBFREGEDIT4\r\n\r\n"
                                   "; a comment\r\n"
                                   "[HKEY_CURRENT_USER\\SoftwareRegQ5]\r\n"
                                   "\"Port\"=dword:0000000A\r\n"
                                   "\"sys_nr\"=\"say \\\"hi\\\" C:\\\\dir C:\\x\"\r\n"
                                   "@=\"default\"\r\n"
                                   "\"bin\"=hex:01,ff\r\n"
                                   "\"long\"=hex(b):01,02,03,\\\r\n"
                                   "  04,05,06,07,08\r\n"
                                   "\"empty\"=hex:\r\n"
                                   "\"PORT\"=dword:ffffffff\r\n";
        const regfile::ParseResult result = regfile::parse(content);
        // On failure the parser's own reason is printed.
        QVERIFY2(result.document, qPrintable(result.error.reason));
        QCOMPARE(result.document->sections.size(), 1);
        const regfile::Section &section = result.document->sections.first();
        QCOMPARE(section.path, QStringLiteral("HKEY_CURRENT_USER\\SoftwareRegQ5"));
        // a later value of the same name (names ignore case) replaces the earlier one in place,
        // under the name as first spelt
        QCOMPARE(section.values.size(), 6);
        // The six values are Port, sys_nr, the default, bin, long and empty. Port stays first but
        // carries PORT's 0xffffffff rather than its own 0x0A.
        QCOMPARE(section.values[0].name, QStringLiteral("Port"));
        QCOMPARE(section.values[0].dword, 0xffffffffu);
        QCOMPARE(section.find(QStringLiteral("sys_nr"))->text, QStringLiteral("say \"hi\" C:\\dir C:\\x"));
        // The value written as @ is found under an empty name.
        QCOMPARE(section.find(QString())->text, QStringLiteral("default"));
        QCOMPARE(section.find(QStringLiteral("bin"))->bytes, QByteArray("\x01\xff", 2));
        QCOMPARE(section.find(QStringLiteral("bin"))->type, uint32_t(regfile::Binary));
        // hex(b) keeps 0xb as the type, and the two lines of bytes join into eight bytes.
        QCOMPARE(section.find(QStringLiteral("long"))->type, 0xbu);
        QCOMPARE(section.find(QStringLiteral("long"))->bytes, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08"));
        // "hex:" with nothing after it is a valid value of zero bytes.
        QCOMPARE(section.find(QStringLiteral("empty"))->dataSize(), 0);
    }

    // The writer uses LF line ends and writes a dword as eight zero-padded hex digits. It escapes
    // the quote and backslash in text, writes a non-Binary hex value as hex(N), and closes each
    // section with a blank line.
    void writesTheExportFormat()
    {
        regfile::Document document;
        regfile::Section section{QStringLiteral("HKEY_CURRENT_USER\\SoftwareRegQ5"), {}};
        section.set(Value::fromDword(QStringLiteral("Port"), 1));
        section.set(Value::fromText(QStringLiteral("sys_nr"), QStringLiteral("a\"b\\c")));
        Value expand;
        expand.name = QStringLiteral("path");
        expand.form = Value::Form::Hex;
        expand.type = regfile::ExpandString;
        // All four bytes, including the closing zero, go out as 25,48,25,00 under hex(2).
        expand.bytes = QByteArray("%H%\0", 4);
        section.set(expand);
        document.sections.append(section);
        QCOMPARE(regfile::serialize(document), QByteArray("REGEDIT4\n\n"
                                                          "[HKEY_CURRENT_USER\\SoftwareRegQ5]\n"
                                                          "\"Port\"=dword:00000001\n"
                                                          "\"sys_nr\"=\"a\\\"b\\\\c\"\n"
                                                          "\"path\"=hex(2):25,48,25,00\n\n"));
    }

    // The rows put each value alone into a section: texts with non-ASCII letters, with line breaks
    // and with nothing at all, a dword built from -5, and 300 bytes that need several lines.
    void roundTripKeepsEveryValue_data()
    {
        QTest::addColumn<Value>("value");
        QTest::newRow("plain text") << Value::fromText(QStringLiteral("admin"), QStringLiteral("p@ss word "));
        QTest::newRow("Polish letters") << Value::fromText(QStringLiteral("admin"), QStringLiteral("zażółć"));
        QTest::newRow("line break") << Value::fromText(QStringLiteral("admin"),
                                                       QStringLiteral("two\nlines\r"));
        QTest::newRow("empty text") << Value::fromText(QStringLiteral("admin"), QString());
        // uint32_t(-5) is 0xfffffffb, so it must survive as an unsigned dword.
        QTest::newRow("negative") << Value::fromDword(QStringLiteral("Port"), uint32_t(-5));
        Value big;
        big.name = QStringLiteral("blob");
        big.form = Value::Form::Hex;
        big.type = regfile::Binary;
        // char(i) wraps after 255, so every byte value appears at least once.
        for (int i = 0; i < 300; ++i)
            big.bytes.append(char(i));
        QTest::newRow("long hex wrapped over lines") << big;
    }
    void roundTripKeepsEveryValue()
    {
        QFETCH(Value, value);
        regfile::Document document;
        document.sections.append({QStringLiteral("HKEY_CURRENT_USER\\K"), {value}});
        const QByteArray written = regfile::serialize(document);
        // Every written line, wrapped hex included, stays within 80 characters.
        for (const QByteArray &line : written.split('\n'))
            QVERIFY2(line.size() <= 80, line.constData());
        const regfile::ParseResult reread = regfile::parse(written);
        QVERIFY2(reread.document, qPrintable(reread.error.reason));
        const Value &back = reread.document->sections.at(0).values.at(0);
        QCOMPARE(back.type, value.type);
        QCOMPARE(back.textValue(), value.textValue());
        QCOMPARE(back.dword, value.dword);
        QCOMPARE(back.bytes, value.bytes);
        // Writing the reread document again must give the very same bytes.
        QCOMPARE(regfile::serialize(*reread.document), written);
    }

    void damagedFileNamesLineAndFault_data()
    {
        // Each row gives content, the line the error must name, and a piece its reason must
        // contain.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason");
        const QByteArray head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\SoftwareRegQ5]\n";
        QTest::newRow("empty file") << QByteArray() << 1 << "empty";
        QTest::newRow("only blank lines") << QByteArray("\n\n  \n") << 4 << "empty";
        QTest::newRow("other header")
            << QByteArray("Windows Registry Editor Version 5.00\n") << 1 << "REGEDIT4";
        QTest::newRow("value before key") << QByteArray("REGEDIT4\n\"Port\"=dword:1\n") << 2 << "before";
        QTest::newRow("key not closed") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\X\n") << 2 << "[key]";
        QTest::newRow("stray line") << head + "Port=1\n" << 4 << "neither";
        QTest::newRow("no closing quote") << head + "\"sys_nr\"=\"1\n" << 4 << "closing quote";
        QTest::newRow("name not closed") << head + "\"sys_nr=1\n" << 4 << "closing quote";
        QTest::newRow("no equals sign") << head + "\"sys_nr\" \"1\"\n" << 4 << "=";
        QTest::newRow("text after value") << head + "\"sys_nr\"=\"1\" x\n" << 4 << "after the closing";
        QTest::newRow("dword not hex") << head + "\"Port\"=dword:xyz\n" << 4 << "hexadecimal";
        // Nine digits are refused even though they are all zeros.
        QTest::newRow("dword too long") << head + "\"Port\"=dword:000000001\n" << 4 << "hexadecimal";
        QTest::newRow("dword empty") << head + "\"Port\"=dword:\n" << 4 << "hexadecimal";
        QTest::newRow("dword with sign") << head + "\"Port\"=dword:-1\n" << 4 << "hexadecimal";
        QTest::newRow("byte too wide") << head + "\"b\"=hex:123\n" << 4 << "not a byte";
        QTest::newRow("trailing comma") << head + "\"b\"=hex:12,\n" << 4 << "hexadecimal";
        QTest::newRow("hex type unclosed") << head + "\"b\"=hex(2:00\n" << 4 << "hex(N)";
        QTest::newRow("hex without colon") << head + "\"b\"=hex 00\n" << 4 << "colon";
        QTest::newRow("continued past end") << head + "\"b\"=hex:01,\\\n" << 4 << "past the end";
        QTest::newRow("continued onto next value") << head + "\"b\"=hex:01,\\\n\"c\"=dword:1\n"
                                                   << 5 << "not a byte";
        QTest::newRow("deletion mark") << head + "\"Port\"=-\n" << 4 << "deletion";
        QTest::newRow("unknown form") << head + "\"Port\"=7\n" << 4 << "neither";
        QTest::newRow("NUL byte") << QByteArray("REGEDIT4\n\0\n", 11) << 0 << "holds NUL bytes";
        QTest::newRow("not UTF-8") << head + "\"admin\"=\"\xff\xfe\"\n" << 0 << "UTF-8";
    }
    void damagedFileNamesLineAndFault()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QFETCH(QString, reason);
        const regfile::ParseResult result = regfile::parse(content);
        QVERIFY(!result.document);
        QCOMPARE(result.error.line, line);
        QVERIFY2(result.error.reason.contains(reason), qPrintable(result.error.reason));
    }

    // A damaged or hostile file with a great many values or keys is read in time proportional to its
    // size: at these sizes a reading that compares every name with every earlier one runs for many
    // minutes, far past the suite's timeout.
    void hugeFileIsReadWhole_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("valuesPerKey");
        QTest::newRow("values in one key") << 1 << 150000;
        QTest::newRow("keys of one value") << 150000 << 1;
    }
    void hugeFileIsReadWhole()
    {
        QFETCH(int, keys);
        QFETCH(int, valuesPerKey);
        // Builds `keys` sections, each with `valuesPerKey` dword values named v0, v1 and so on,
        // each holding its own index.
        QByteArray content = "REGEDIT4\n";
        for (int key = 0; key < keys; ++key) {
            content += "\n[HKEY_CURRENT_USER\\K" + QByteArray::number(key) + "]\n";
            for (int value = 0; value < valuesPerKey; ++value)
                content +=
                    "\"v" + QByteArray::number(value) + "\"=dword:" + QByteArray::number(value, 16) + "\n";
        }
        // the first key and its first value again, spelt otherwise: they are replaced in place
        content += "[hkey_current_user\\k0]\n\"V0\"=\"again\"\n";

        const regfile::ParseResult result = regfile::parse(content);
        QVERIFY2(result.document, qPrintable(result.error.reason));
        QCOMPARE(result.document->sections.size(), keys);
        const regfile::Section &first = result.document->sections.first();
        QCOMPARE(first.path, QStringLiteral("HKEY_CURRENT_USER\\K0"));
        // The extra header merges into K0 rather than adding a section, and V0 replaces v0 in
        // place under the first spelling.
        QCOMPARE(first.values.size(), valuesPerKey);
        QCOMPARE(first.values.first().name, QStringLiteral("v0"));
        QCOMPARE(first.values.first().text, QStringLiteral("again"));
        const regfile::Section &last = result.document->sections.last();
        QCOMPARE(last.path, QStringLiteral("HKEY_CURRENT_USER\\K%1").arg(keys - 1));
        // With one key of 150000 values the last dword is 149999; with 150000 keys of one value
        // each, it is 0.
        QCOMPARE(last.values.last().dword, uint32_t(valuesPerKey - 1));
    }

    void dataSizeFollowsTheRegistry()
    {
        // texts count as UTF-16 with their closing zero: "1" is four bytes, "12" six
        QCOMPARE(Value::fromText(QStringLiteral("a"), QStringLiteral("1")).dataSize(), 4);
        QCOMPARE(Value::fromText(QStringLiteral("a"), QStringLiteral("12")).dataSize(), 6);
        // A dword counts four bytes whatever its value.
        QCOMPARE(Value::fromDword(QStringLiteral("a"), 7).dataSize(), 4);
    }
};

QTEST_APPLESS_MAIN(TestRegFileFormat)
#include "TestRegFileFormat.moc"
