/*
 * Tests the tar writer and reader: writeTar turns members (name, bytes, mode, modification time)
 * into an archive whose length is a multiple of 10240, and readTar turns bytes back into members
 * or throws a PlatformError. The read errors start with the archive name and "is not a readable
 * tar archive: ", followed by the fault. Rows cover round trips at block boundaries, names that do
 * not fit, and hand-damaged archives. A last test checks that the system tar and this code accept
 * each other's output.
 */
#include "platform/archive/TarFormat.h"
#include "platform/base/PlatformError.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using archive::TarMember;

namespace {

// Byte i is (7i + 3) mod 256, for example 3, 10, 17, …, so a shift or a truncation in the data
// makes the comparison fail.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) % 256);
    return bytes;
}

// 1000 bytes need padding to 1024, the empty file has no data block, and 512 bytes fill exactly
// one block; the modes, the times and a non-ASCII name also differ between members.
QList<TarMember> sampleMembers()
{
    return {{QStringLiteral("osoby.dbf"), pattern(1000), 0644, 1'800'000'000},
            {QStringLiteral("empty.dbt"), QByteArray(), 0600, 0},
            {QStringLiteral("Łódź.DBF"), pattern(512), 0640, 86400}};
}

// The message of the PlatformError that reading these bytes raises; empty when none.
QString refusal(const QByteArray &bytes)
{
    try {
        archive::readTar(bytes, QStringLiteral("backup.tar"));
    } catch (const PlatformError &error) {
        return error.message();
    }
    return {};
}

// Mends the first header's checksum after a test changed one of its fields.
void withChecksum(QByteArray &bytes)
{
    bytes.replace(148, 8, QByteArray(8, ' '));
    int sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += uchar(bytes[i]);
    bytes.replace(148, 7, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0');
}

// Empty when no tar is found on the search path.
QString tarProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("tar"));
}

} // namespace

class TestTarFormat : public QObject {
    Q_OBJECT
private slots:
    void membersComeBackAsWritten_data()
    {
        QTest::addColumn<QList<TarMember>>("members");
        // Data sizes of 0, 1, 512 and 513 bytes sit on either side of the 512-byte block size, and
        // a name of exactly 100 bytes fills the header's name field.
        QTest::newRow("none") << QList<TarMember>{};
        QTest::newRow("empty file") << QList<TarMember>{{QStringLiteral("a.dbf"), {}, 0644, 0}};
        QTest::newRow("one byte") << QList<TarMember>{{QStringLiteral("a.dbf"), "x", 0644, 1}};
        QTest::newRow("one block") << QList<TarMember>{{QStringLiteral("a.dbf"), pattern(512), 0644, 2}};
        QTest::newRow("a block and a byte")
            << QList<TarMember>{{QStringLiteral("a.dbf"), pattern(513), 0755, 3}};
        QTest::newRow("name of 100 bytes") << QList<TarMember>{
            {QString(96, QLatin1Char('n')) + QStringLiteral(".dbf"), pattern(20), 0644, 4}};
        QTest::newRow("several, names in UTF-8") << sampleMembers();
    }
    void membersComeBackAsWritten()
    {
        QFETCH(QList<TarMember>, members);
        const QByteArray bytes = archive::writeTar(members);
        // The archive is padded to whole records of 20 blocks of 512 bytes.
        QCOMPARE(bytes.size() % 10240, 0);
        const QList<TarMember> read = archive::readTar(bytes, QStringLiteral("backup.tar"));
        QCOMPARE(read.size(), members.size());
        for (qsizetype i = 0; i < members.size(); ++i) {
            QCOMPARE(read[i].name, members[i].name);
            QCOMPARE(read[i].data, members[i].data);
            QCOMPARE(read[i].mode, members[i].mode);
            QCOMPARE(read[i].mtime, members[i].mtime);
        }
    }

    // An empty name is refused, and so is a name over 100 bytes, whether it is 101 ASCII letters
    // or 100 characters of which 96 take two bytes each in UTF-8 (196 bytes in all).
    void nameThatDoesNotFitIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("101 bytes") << QString(97, QLatin1Char('n')) + QStringLiteral(".dbf");
        QTest::newRow("100 characters, more bytes") << QString(96, QChar(0x0141)) + QStringLiteral(".dbf");
    }
    void nameThatDoesNotFitIsRefused()
    {
        QFETCH(QString, name);
        QVERIFY_THROWS_EXCEPTION(PlatformError, archive::writeTar({{name, "x", 0644, 0}}));
    }

    void damageIsRefusedWithWhatIsWrong_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        const QByteArray good = archive::writeTar(sampleMembers());
        const qsizetype secondHeader = 512 + 1024; // after the first member's 1,000 bytes padded
        QByteArray flippedHeader = good;
        // XOR with 0x20 flips the case of one letter of the second member's name, so its header no
        // longer matches its checksum.
        flippedHeader[secondHeader + 3] = char(flippedHeader[secondHeader + 3] ^ 0x20);
        QByteArray notOctal = good;
        notOctal[124] = 'x'; // the size field
        // The checksum is recomputed so that it passes, leaving the non-octal size as the only
        // fault.
        withChecksum(notOctal);
        // The writer makes a regular-file header; byte 156 is the type flag, and '5' marks a
        // folder.
        QByteArray folder = archive::writeTar({{QStringLiteral("dir"), {}, 0755, 0}});
        folder[156] = '5'; // type: a folder
        withChecksum(folder);

        QTest::newRow("empty file") << QByteArray() << "it is shorter than one header";
        QTest::newRow("not a tar at all") << QByteArray(4096, 'A') << "its first block is not a tar header";
        // 300 bytes is less than one 512-byte header.
        QTest::newRow("header cut short") << good.left(300) << "it is shorter than one header";
        // The first header plus 700 of its 1000 data bytes.
        QTest::newRow("data cut short")
            << good.left(512 + 700) << "member 1 (osoby.dbf) needs 1000 bytes but only 700 remain";
        // The cut falls exactly where the second header would start, so every member read so far
        // is whole.
        QTest::newRow("cut at a member's end")
            << good.left(secondHeader) << "it ends before its end-of-archive marker (cut short)";
        // The marker follows the last member's data at offset 3072; searching from 2560 finds it
        // there, and adding 512 keeps only one of its two zero blocks.
        QTest::newRow("end marker cut short")
            << good.left(good.indexOf(QByteArray(1024, '\0'), 3 * 512 + 1024) + 512)
            << "its end-of-archive marker is incomplete";
        QTest::newRow("flipped byte in a header")
            << flippedHeader << "the header of member 2 is damaged (wrong checksum)";
        QTest::newRow("size not octal")
            << notOctal << "the header of member 1 (osoby.dbf) holds a number that is not octal";
        QTest::newRow("a folder") << folder << "member 1 (dir) is not a regular file";
    }
    void damageIsRefusedWithWhatIsWrong()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const QString message = refusal(bytes);
        // The prefix is checked apart from the fault, and the fault is checked with contains, so
        // the reader may add words around it.
        QVERIFY2(message.startsWith(QStringLiteral("backup.tar is not a readable tar archive: ")),
                 qPrintable(message));
        QVERIFY2(message.contains(expected), qPrintable(message));
    }

    // The system's tar lists and extracts what this writer makes, and this reader reads what it makes.
    void systemTarAgrees()
    {
        // Skipped rather than failed on machines without tar.
        if (tarProgram().isEmpty())
            QSKIP("tar is not installed");
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("ours.tar")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive::writeTar(sampleMembers()));
        file.close();

        QProcess extract;
        extract.setWorkingDirectory(dir.path());
        // Extraction runs in the temporary folder, so each member, the UTF-8 name included, lands
        // beside ours.tar.
        extract.start(tarProgram(), {QStringLiteral("-xf"), QStringLiteral("ours.tar")});
        QVERIFY(extract.waitForFinished());
        QCOMPARE(extract.exitCode(), 0);
        for (const TarMember &member : sampleMembers()) {
            QFile extracted(dir.filePath(member.name));
            QVERIFY2(extracted.open(QIODevice::ReadOnly), qPrintable(member.name));
            QCOMPARE(extracted.readAll(), member.data);
        }

        QProcess create;
        create.setWorkingDirectory(dir.path());
        // The two files just extracted are archived again with the system tar, in ustar format,
        // which is the format this reader is tested against.
        create.start(tarProgram(),
                     {QStringLiteral("--format=ustar"), QStringLiteral("-cf"), QStringLiteral("theirs.tar"),
                      QStringLiteral("osoby.dbf"), QStringLiteral("empty.dbt")});
        QVERIFY(create.waitForFinished());
        QCOMPARE(create.exitCode(), 0);
        QFile theirs(dir.filePath(QStringLiteral("theirs.tar")));
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        const QList<TarMember> read = archive::readTar(theirs.readAll(), QStringLiteral("theirs.tar"));
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].name, QStringLiteral("osoby.dbf"));
        QCOMPARE(read[0].data, sampleMembers()[0].data);
        // The empty member comes back with no data.
        QCOMPARE(read[1].data, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestTarFormat)
#include "TestTarFormat.moc"
