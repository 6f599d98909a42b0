#pragma once

#include "register/CardRecord.h"

#include <QList>
#include <QString>

namespace dbf {
class FileWriter;
} // namespace dbf

// The register of every card the program wrote: karty.dbf in the working directory, made on the
// first append. Each append opens the table, adds one record in the crash-safe order and closes it
// again, so that other programs can read the register while the program runs. A table that is not
// the register's (other fields, a damaged header, records cut off) is reported and left as it is.
// Every failure is a PlatformError naming the file and the cause.
class CardRegister {
public:
    explicit CardRegister(QString workingDirectory);

    void append(const CardRecord &card);
    // Every card recorded, oldest first; none while the register is not made yet.
    QList<CardRecord> readAll() const;
    QString filePath() const;

    // Replaces the writer of every append (tests inject faults); nullptr restores the default. Not owned.
    void setFileWriter(dbf::FileWriter *writer) { m_writer = writer; }

private:
    void create() const;

    QString m_path;
    dbf::FileWriter *m_writer = nullptr;
};
