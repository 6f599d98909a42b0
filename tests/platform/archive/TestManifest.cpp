/*
 * Tests the backup manifest: manifestFor turns a list of files into a MANIFEST member, a
 * "dorvane-backup 1" line followed by one "hex SHA-256, size, name" line per file. checkedFiles
 * takes a member list that should begin with that manifest and returns the files, or throws a
 * PlatformError that names the archive and the first problem. The build test checks the exact
 * lines. Each refusal row spoils one thing in an otherwise good list, or feeds a hand-written
 * manifest with no files, and compares the whole message.
 */
#include "platform/archive/Manifest.h"
#include "platform/base/PlatformError.h"

#include <QCryptographicHash>
#include <QTest>

using archive::TarMember;

namespace {

// A 3000-byte file, a 5-byte file and an empty one, so the manifest holds sizes of several widths,
// including 0.
const QList<TarMember> Files = {
    {QStringLiteral("grupa.dbf"), QByteArray(3000, 'g'), 0644, 0},
    {QStringLiteral("osoby.dbf"), QByteArray("users"), 0644, 0},
    {QStringLiteral("osoby.dbt"), QByteArray(), 0644, 0},
};

// The manifest goes in front, which is the position checkedFiles requires.
QList<TarMember> withManifest(const QList<TarMember> &files)
{
    return QList<TarMember>{archive::manifestFor(files)} + files;
}

// Lets a row feed manifest text that manifestFor would never write, so the parser's own checks can
// be tested.
TarMember manifestOf(const QByteArray &text)
{
    return {QStringLiteral("MANIFEST"), text, 0644, 0};
}

} // namespace

class TestManifest : public QObject {
    Q_OBJECT
private slots:
    void listsEverySumSizeAndName()
    {
        const TarMember manifest = archive::manifestFor(Files);
        QCOMPARE(manifest.name, QStringLiteral("MANIFEST"));
        const QList<QByteArray> lines = manifest.data.split('\n');
        QCOMPARE(lines.size(), 5); // the first line, three files, the empty rest after the last LF
        QCOMPARE(lines[0], QByteArray("dorvane-backup 1"));
        QCOMPARE(lines[2],
                 QCryptographicHash::hash("users", QCryptographicHash::Sha256).toHex() + " 5 osoby.dbf");
        // An empty file still gets a full 64-digit sum and the size 0.
        QCOMPARE(lines[3],
                 QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 0 osoby.dbt"));
        // Four members go in and three come back, so the manifest itself is not among the returned
        // files.
        QCOMPARE(archive::checkedFiles(withManifest(Files), QStringLiteral("b.tar")).size(), 3);
    }

    void refusesWhatDoesNotMatch_data()
    {
        QTest::addColumn<QList<TarMember>>("members");
        QTest::addColumn<QString>("expected");

        // Index 2 is osoby.dbf, because the manifest sits at index 0; its size stays 5, so only
        // the sum can show the change.
        QList<TarMember> flipped = withManifest(Files);
        flipped[2].data[1] = 'X';
        // Index 3 is osoby.dbt, the empty file.
        QList<TarMember> missing = withManifest(Files);
        missing.removeAt(3);
        QList<TarMember> foreign = withManifest(Files);
        foreign.append({QStringLiteral("notes.txt"), "hello", 0644, 0});
        // Index 1 is grupa.dbf; losing one byte makes it 2999 bytes, and the expected message
        // reports the size instead of the sum.
        QList<TarMember> shorter = withManifest(Files);
        shorter[1].data.chop(1);
        QList<TarMember> twice = withManifest(Files);
        twice.append(Files[0]);
        QList<TarMember> manifestLast = Files;
        manifestLast.append(archive::manifestFor(Files));
        // Sixty-four hex digits, shaped like a SHA-256 so that lines built with it are well
        // formed.
        const QByteArray sum(64, 'a');

        QTest::newRow("flipped byte")
            << flipped << "osoby.dbf does not match its SHA-256 in the MANIFEST (damaged)";
        QTest::newRow("missing file") << missing << "osoby.dbt, listed in its MANIFEST, is missing";
        QTest::newRow("foreign file") << foreign << "it holds notes.txt, which its MANIFEST does not list";
        QTest::newRow("other size") << shorter << "grupa.dbf has 2999 bytes where its MANIFEST says 3000";
        QTest::newRow("file twice") << twice << "it holds grupa.dbf twice";
        QTest::newRow("no manifest") << Files << "it has no MANIFEST as its first member";
        QTest::newRow("manifest not first") << manifestLast << "it has no MANIFEST as its first member";
        // An empty list is refused with the same message as a list that lacks the manifest.
        QTest::newRow("no archive") << QList<TarMember>{} << "it has no MANIFEST as its first member";
        QTest::newRow("other format") << QList<TarMember>{manifestOf("dorvane-backup 2\n")}
                                      << "its MANIFEST does not begin with \"dorvane-backup 1\"";
        // The last line lacks its LF, which counts as a truncated manifest.
        QTest::newRow("manifest cut short")
            << QList<TarMember>{manifestOf("dorvane-backup 1\n" + sum + " 1 a.dbf")}
            << "its MANIFEST does not end with a line break (cut short)";
        QTest::newRow("line without size")
            << QList<TarMember>{manifestOf("dorvane-backup 1\n" + sum + " a.dbf\n")}
            << "line 2 of its MANIFEST is not \"SHA-256 size name\"";
        QTest::newRow("short sum") << QList<TarMember>{manifestOf("dorvane-backup 1\nabc 1 a.dbf\n")}
                                   << "line 2 of its MANIFEST is not \"SHA-256 size name\"";
        // A manifest that names one file twice is refused before any member is compared.
        QTest::newRow("name listed twice")
            << QList<TarMember>{manifestOf("dorvane-backup 1\n" + sum + " 1 a.dbf\n" + sum + " 1 a.dbf\n")}
            << "its MANIFEST lists a.dbf twice";
    }
    void refusesWhatDoesNotMatch()
    {
        QFETCH(QList<TarMember>, members);
        QFETCH(QString, expected);
        try {
            archive::checkedFiles(members, QStringLiteral("b.tar"));
            QFAIL("accepted");
        } catch (const PlatformError &error) {
            // Every refusal is prefixed with the archive name passed to checkedFiles, here
            // "b.tar".
            QCOMPARE(error.message(), QStringLiteral("b.tar is not a sound backup: ") + expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestManifest)
#include "TestManifest.moc"
