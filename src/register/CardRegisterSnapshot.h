#pragma once

#include "platform/dbase/DbfTypes.h"
#include "register/CardRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <memory>
#include <string_view>

namespace dbf {
class DbfFile;
} // namespace dbf
namespace cardregister {
class RecordDecoder;
} // namespace cardregister

// The card register as read at one moment, for a window over a large register: the records stay
// in the file and a card is read and decoded when it is asked for, and one block of lower-case
// search text (surname, name, reader name and card number of each card) and a byte naming each
// card's kind serve the filter.
class CardRegisterSnapshot {
public:
    CardRegisterSnapshot();
    ~CardRegisterSnapshot();
    CardRegisterSnapshot(CardRegisterSnapshot &&) noexcept;
    CardRegisterSnapshot &operator=(CardRegisterSnapshot &&) noexcept;

    // Reads the register at path: empty when it is not made yet (no file, or an empty one); throws
    // PlatformError when it is damaged or cannot be read.
    static CardRegisterSnapshot read(const QString &path);

    int size() const { return m_count; }
    // Oldest first; throws PlatformError for a record the register cannot have written, or that
    // cannot be read from the file any more.
    CardRecord card(int i) const;

    // The cards whose search text holds text without regard to case, newest first. within, when
    // given, holds every card that can match (newest first, as an earlier answer for a part of
    // text gives them), so that a longer text needs a look at those only.
    QVector<int> matching(const QString &text, const QVector<int> *within = nullptr) const;

    // Every card with this system code and holder, oldest first.
    QList<CardRecord> cardsOfHolder(int32_t systemCode, qint64 holderNumber) const;

private:
    QVector<int> matchingAsStored(std::string_view wanted) const;
    uchar kindCode(const QByteArray &folded);
    int rowOf(int i) const { return m_rows.isEmpty() ? i : m_rows[i]; }

    std::unique_ptr<dbf::DbfFile> m_file; // open, holding the header only
    std::unique_ptr<cardregister::RecordDecoder> m_decoder;
    int m_count = 0; // the live records
    // Their rows in the file; empty while no record was removed, each card's row then its place.
    QVector<int> m_rows;
    // Each card's searched fields without the blanks around them, each ended by a line break, in
    // the table's code page and folded as the filter compares; m_starts holds where each card's text
    // starts, and the end.
    QByteArray m_search;
    QVector<quint32> m_starts;
    QList<dbf::FieldDef> m_searched;
    // Each card's KIND as a code into m_kindTexts, which holds each kind's text once, folded as the
    // search text is; the search text leaves the kind out.
    QByteArray m_kinds;
    QList<QByteArray> m_kindTexts;
    QByteArray m_holders; // each card's HOLDER field as stored
    QByteArray m_lower;   // the table's code page: each byte folded as the filter compares it
};
