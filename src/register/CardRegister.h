#pragma once

#include "register/CardRecord.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace dbf {
class FileWriter;
} // namespace dbf

// The register of every card the program wrote: karty.dbf in the working directory, made on the
// first append. Each call opens the table, reads its header (and no more than the records it
// names), writes in the crash-safe order and closes it again, so that other programs can read the
// register while the program runs and no append costs more as the register grows. A table that is
// not the register's (other fields, a damaged header, records cut off) is reported and left as it
// is. Every failure is a PlatformError naming the file and the cause.
class CardRegister {
public:
    explicit CardRegister(QString workingDirectory);

    // Appends the card as it stands and returns its row (from 0). A register of the older layout
    // (without OUTCOME) is moved to the present one first, once: a new file renamed over it.
    int append(const CardRecord &card);
    // Stores the card over the record at row, in one write: how an appended record being written
    // gets its outcome.
    void complete(int row, const CardRecord &card);
    // The records a program that ended during a write left being written at the register's end,
    // each now stored as of unknown outcome; none when there are none (or no register).
    QList<CardRecord> settleUnfinished();

    // Every card recorded, oldest first; none while the register is not made yet.
    QList<CardRecord> readAll() const;
    // The highest index of the cards recorded with this code (user cards, duplicates, withdrawal
    // cards, whatever their outcome); nothing when there are none.
    std::optional<int> highestIndex(int32_t systemCode, int32_t cardNumber) const;
    QString filePath() const;

    // Replaces the writer of every append (tests inject faults); nullptr restores the default. Not owned.
    void setFileWriter(dbf::FileWriter *writer) { m_writer = writer; }

private:
    void create() const;
    void moveToPresentLayout() const;
    dbf::FileWriter &writer() const;

    QString m_path;
    dbf::FileWriter *m_writer = nullptr;
};
