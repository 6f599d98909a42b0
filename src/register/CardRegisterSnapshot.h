#pragma once

#include "register/CardRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <memory>

namespace dbf {
class DbfFile;
} // namespace dbf
namespace cardregister {
class RecordDecoder;
} // namespace cardregister

// The card register as read at one moment, for a window over a large register: the records stay
// as stored and a card is decoded when it is asked for, and one block of lower-case search text
// (surname, name, reader name, card number and kind of each card) serves the filter.
class CardRegisterSnapshot {
public:
    CardRegisterSnapshot();
    ~CardRegisterSnapshot();
    CardRegisterSnapshot(CardRegisterSnapshot &&) noexcept;
    CardRegisterSnapshot &operator=(CardRegisterSnapshot &&) noexcept;

    // Reads the register at path: empty when it is not made yet (no file, or an empty one); throws
    // PlatformError when it is damaged or cannot be read.
    static CardRegisterSnapshot read(const QString &path);

    int size() const { return int(m_rows.size()); }
    CardRecord
    card(int i) const; // oldest first; throws PlatformError for a record the register cannot have written

    // The cards whose search text holds text without regard to case, newest first. within, when
    // given, holds every card that can match (newest first, as an earlier answer for a part of
    // text gives them), so that a longer text needs a look at those only.
    QVector<int> matching(const QString &text, const QVector<int> *within = nullptr) const;

    // Every card with this system code and holder, oldest first.
    QList<CardRecord> cardsOfHolder(int32_t systemCode, qint64 holderNumber) const;

private:
    std::unique_ptr<dbf::DbfFile> m_file;
    std::unique_ptr<cardregister::RecordDecoder> m_decoder;
    QVector<int> m_rows; // the live records' rows in the file
    QByteArray m_search; // the same number of bytes for each card
    QByteArray m_lower;  // the table's code page: each byte's lower-case byte
};
