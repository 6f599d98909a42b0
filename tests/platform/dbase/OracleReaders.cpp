/*
 * Runs independent dBASE readers as child processes so that tests can compare their results with
 * the program's own Table. readerOracle builds the command line for Perl XBase or Python dbfread,
 * leaving program empty when a probe run fails so that the caller can skip with the text in
 * missing. runOracle turns each non-empty output line into a JSON array. ourRows builds the same
 * shape from Table, and compareRows checks the two value by value, counting every JSON number as a
 * double.
 */
#include "OracleReaders.h"

#include "platform/dbase/Table.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTest>

QString oraclesFolder()
{
    // DORVANE_SOURCE_DIR must be a string literal macro, since it is joined to the path text at
    // compile time.
    return QStringLiteral(DORVANE_SOURCE_DIR "/tests/platform/dbase/oracles/");
}

// Any reader name other than "perl" selects dbfread; arguments are filled in even when the program
// was not found.
Oracle readerOracle(const QString &reader, const QString &path, const QString &codePage)
{
    Oracle oracle;
    if (reader == QLatin1String("perl")) {
        oracle.missing = QStringLiteral("Perl XBase (libdbd-xbase-perl) is not installed");
        // The probe only loads XBase and JSON::PP and runs "1", so a zero exit means both modules
        // are present.
        if (available(QStringLiteral("perl"),
                      {QStringLiteral("-MXBase"), QStringLiteral("-MJSON::PP"), QStringLiteral("-e1")}))
            oracle.program = QStringLiteral("perl");
        oracle.arguments = {oraclesFolder() + QStringLiteral("xbase_read.pl")};
    } else {
        oracle.missing = QStringLiteral("python3-dbfread is not installed");
        if (available(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"), QStringLiteral("import dbfread")}))
            oracle.program = QStringLiteral("/usr/bin/python3");
        oracle.arguments = {oraclesFolder() + QStringLiteral("dbfread_read.py")};
    }
    // Each script receives the table path and then the code page.
    oracle.arguments << path << codePage;
    return oracle;
}

namespace {

// Numbers compare as doubles whether a reader prints 5 or 5.0.
QJsonValue normalised(const QJsonValue &value)
{
    return value.isDouble() ? QJsonValue(value.toDouble()) : value;
}

// An invalid QVariant becomes JSON null, booleans stay booleans, whole numbers and doubles become
// JSON numbers, and every other type becomes its toString text.
QJsonValue jsonOf(const QVariant &value)
{
    if (!value.isValid())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString();
    }
}

} // namespace

bool available(const QString &program, const QStringList &probe)
{
    QProcess process;
    process.start(program, probe);
    // A program that does not start, runs longer than 30 seconds, crashes or exits non-zero counts
    // as not available.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QList<QJsonArray> runOracle(const Oracle &oracle)
{
    QProcess process;
    process.start(oracle.program, oracle.arguments);
    // On failure the reader's stderr is logged and no rows are returned, so compareRows will then
    // report a count mismatch unless no rows were expected.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(oracle.program), process.readAllStandardError().constData());
        return {};
    }
    QList<QJsonArray> rows;
    // Empty lines, such as the one after the final LF, are skipped; a line that is not a JSON
    // array yields an empty array.
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            rows.append(QJsonDocument::fromJson(line).array());
    }
    return rows;
}

// Our view of every live record, memo texts included.
QList<QJsonArray> ourRows(const QString &path)
{
    Table table(path);
    table.open();
    QList<QJsonArray> rows;
    // Record numbers and field positions both start at 1.
    for (int recNo = 1; recNo <= table.recordCount(); ++recNo) {
        QJsonArray row;
        for (int position = 1; position <= table.fieldCount(); ++position)
            row.append(jsonOf(table.valueAt(recNo, position)));
        rows.append(row);
    }
    return rows;
}

void compareRows(const QList<QJsonArray> &found, const QList<QJsonArray> &expected)
{
    // A failed check returns from this helper only, so a caller that goes on afterwards keeps
    // running in a failed test.
    QCOMPARE(found.size(), expected.size());
    for (int i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].size(), expected[i].size());
        for (int j = 0; j < found[i].size(); ++j) {
            // Each value is shown as a one-element compact JSON array, since QJsonDocument holds
            // only arrays and objects, giving for example "record 2 field 3: [5] instead of
            // [\"5\"]".
            QVERIFY2(
                normalised(found[i][j]) == normalised(expected[i][j]),
                qPrintable(
                    QStringLiteral("record %1 field %2: %3 instead of %4")
                        .arg(i + 1)
                        .arg(j + 1)
                        .arg(QString::fromUtf8(
                                 QJsonDocument(QJsonArray{found[i][j]}).toJson(QJsonDocument::Compact)),
                             QString::fromUtf8(
                                 QJsonDocument(QJsonArray{expected[i][j]}).toJson(QJsonDocument::Compact)))));
        }
    }
}
