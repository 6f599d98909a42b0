#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

// Independent dBASE readers run as child processes, each printing one JSON line per live record.
struct Oracle {
    QString program; // empty when the reader is not installed
    QStringList arguments;
    QString missing; // what to install, when it is not
};

QString oraclesFolder(); // the scripts, with a trailing slash
bool available(const QString &program, const QStringList &probe);
// "perl" (Perl XBase) or "python" (dbfread), reading the table at path in the given code page.
Oracle readerOracle(const QString &reader, const QString &path, const QString &codePage);
QList<QJsonArray> runOracle(const Oracle &oracle);
// Our view of every live record, memo texts included, as the oracles print it.
QList<QJsonArray> ourRows(const QString &path);
// Fails the running test at the first value that differs.
void compareRows(const QList<QJsonArray> &found, const QList<QJsonArray> &expected);
