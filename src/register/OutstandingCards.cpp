/*
 * Finds, for one system code, the card numbers whose last recorded card at some index was put out
 * and not withdrawn, and tells on demand which record put it out. of() works on records already in
 * memory, and read() scans the register file in blocks of raw rows without decoding them. Both
 * feed each record's effect to add() in record order and then call finish() once. add keeps only
 * the last effect per card number and index; finish then keeps, for each number still out, the
 * latest record among its indexes. Records are named by position (ref) and turned into a Card
 * later through m_describe, which for read() decodes single rows of the file kept open in
 * RegisterRows.
 */
#include "register/OutstandingCards.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/DbfFile.h"
#include "platform/dbase/FieldCodec.h"
#include "register/CardRegisterTable.h"

#include <QDir>
#include <array>
#include <exception>
#include <memory>

namespace {

using Effect = OutstandingCards::Effect;

// A withdrawal withdraws when its write ended and its verification found neither no card nor another one.
bool withdrawalTook(Verification verification)
{
    // A blank verification and a verified read count as taken; every other verification does not.
    return verification == Verification::NotVerified || verification == Verification::Verified;
}

// User cards and duplicates put a card out, a reader card has no effect on a holder's number, and
// a withdrawal withdraws only when it took.
Effect effectOf(CardKind kind, bool withdrawalTook)
{
    switch (kind) {
    case CardKind::ReaderCard:
        return Effect::None;
    case CardKind::Withdrawal:
        return withdrawalTook ? Effect::Withdraws : Effect::None;
    case CardKind::UserCard:
    case CardKind::Duplicate:
        break;
    }
    // Also reached for a kind value outside the cases, which is then treated as putting a card
    // out.
    return Effect::PutsOut;
}

// The fields the question reads, found by name in a table that passed requireRegisterFields.
struct Fields {
    // Found by name rather than by Column position, so the scan does not depend on the order of
    // the fields.
    dbf::FieldDef kind, systemCode, cardNumber, index, verified;
    std::optional<dbf::FieldDef> outcome; // a register of the older layout has none: its cards were written

    explicit Fields(const dbf::DbfHeader &header)
    {
        // A missing field throws PlatformError, which read() turns into its problem text.
        const auto named = [&](const char *name) {
            for (const dbf::FieldDef &field : header.fields) {
                if (field.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return field;
            }
            throw PlatformError(
                QStringLiteral("%1 has no field %2.").arg(cardregister::FileName, QLatin1String(name)));
        };
        kind = named("KIND");
        systemCode = named("SYS_CODE");
        cardNumber = named("CARD_NR");
        index = named("CARD_INDEX");
        verified = named("VERIFIED");
        // OUTCOME is looked for without throwing, since the older layout lacks it.
        for (const dbf::FieldDef &field : header.fields) {
            if (field.name.compare(QLatin1String("OUTCOME"), Qt::CaseInsensitive) == 0)
                outcome = field;
        }
    }
};

QByteArrayView bytesOf(const char *record, const dbf::FieldDef &field)
{
    return QByteArrayView(record + field.offset, field.length);
}

// The kind stored in a record; nullopt for a text the register does not know.
std::optional<CardKind> kindOf(QByteArrayView raw)
{
    // Built once from kindText, so the texts compared are the ones encodeRecord writes.
    static const std::array<QByteArray, 4> texts{cardregister::kindText(CardKind::UserCard).toLatin1(),
                                                 cardregister::kindText(CardKind::Duplicate).toLatin1(),
                                                 cardregister::kindText(CardKind::Withdrawal).toLatin1(),
                                                 cardregister::kindText(CardKind::ReaderCard).toLatin1()};
    const QByteArrayView stored = dbf::codec::withoutPadding(raw);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (stored == texts[i])
            return CardKind(i);
    }
    return std::nullopt;
}

bool withdrawalTook(QByteArrayView verified, QByteArrayView outcome)
{
    const QByteArrayView stored = dbf::codec::withoutPadding(verified);
    const QByteArrayView ended = dbf::codec::withoutPadding(outcome);
    // A blank OUTCOME, from an older record or from the older layout's missing field, counts as
    // written; any outcome other than "Written" does not.
    const bool written =
        ended.isEmpty() || ended == cardregister::outcomeText(CardOutcome::Written).toLatin1();
    // The same rule as withdrawalTook(Verification), applied to the stored texts without building
    // a CardRecord.
    return written &&
           (stored.isEmpty() || stored == cardregister::verificationText(Verification::Verified).toLatin1());
}

// The register opened for a scan, and a card decoded from one of its rows when asked.
struct RegisterRows {
    // Holds the file and the decoder together and is shared with m_describe, so both stay alive
    // after read() returns.
    explicit RegisterRows(const QString &path) : file(path) {}
    dbf::DbfFile file;
    std::unique_ptr<cardregister::RecordDecoder> decoder;

    OutstandingCards::Card card(int row)
    {
        QByteArray bytes;
        try {
            // row is 0-based here; the decoder is given row + 1 for its messages.
            if (file.readRows(row, 1, bytes) == 1) {
                const CardRecord record = decoder->decode(bytes.constData(), row + 1);
                return {record.index, record.when, record.surname, record.name};
            }
        } catch (const PlatformError &) {
        }
        // A row that cannot be read or decoded gives index -1, which reason() turns into its
        // general sentence.
        return {-1, {}, {}, {}};
    }
};

} // namespace

namespace {
// Card numbers below 65536 with index 0 to 15 use a flat table of 65536 * 16 = 1048576 slots; any
// other code goes to m_otherCodes.
constexpr qint64 kCardNumbers = 65536;
constexpr int kIndexes = 16;
} // namespace

void OutstandingCards::add(int32_t systemCode, qint64 cardNumber, int index, Effect effect, int ref)
{
    // A record with no effect leaves its code's earlier state, so a withdrawal that did not take
    // does not cancel the card before it. Other system codes, and card numbers of 0 or less
    // (including unparsable ones read as -1), are dropped.
    if (effect == Effect::None || systemCode != m_systemCode || cardNumber <= 0)
        return;
    if (cardNumber >= kCardNumbers || index < 0 || index >= kIndexes) {
        // insert replaces any earlier entry for the same number and index, so the last record wins
        // here as in the table.
        m_otherCodes.insert({cardNumber, index}, {effect, ref});
        return;
    }
    // The table is allocated at the first record in range, so a register without such records
    // never allocates it.
    if (m_lastOfCode.empty())
        m_lastOfCode.resize(size_t(kCardNumbers * kIndexes));
    // The slot holds ref + 1 for a card put out and -(ref + 1) for a withdrawal, so 0 stays
    // "nothing recorded". For example, card 3 at index 2 from record 7 puts 8 in slot 3*16+2 = 50,
    // and a later withdrawal from record 9 overwrites it with -10.
    m_lastOfCode[size_t(cardNumber * kIndexes + index)] = effect == Effect::PutsOut ? ref + 1 : -(ref + 1);
}

void OutstandingCards::finish()
{
    const auto putOut = [this](qint64 number, int ref) {
        const auto found = m_latest.constFind(number);
        // Keeps the greatest ref per number, the most recent record among its indexes still out.
        if (found == m_latest.cend() || found.value() < ref)
            m_latest.insert(number, ref);
    };
    const int *last = m_lastOfCode.data();
    for (size_t code = 0; code < m_lastOfCode.size(); ++code) {
        // Only positive slots are still out; for example, slot 50 holding 8 gives number 50 / 16 =
        // 3 with ref 7.
        if (last[code] > 0)
            putOut(qint64(code) / kIndexes, last[code] - 1);
    }
    for (auto it = m_otherCodes.cbegin(); it != m_otherCodes.cend(); ++it) {
        if (it.value().first == Effect::PutsOut)
            putOut(it.key().first, it.value().second);
    }
    // The per-code state is needed only up to here; calls to add after finish would start from
    // empty.
    m_lastOfCode = {};
    m_otherCodes.clear();
}

OutstandingCards OutstandingCards::of(const QList<CardRecord> &records, int32_t systemCode)
{
    OutstandingCards cards;
    cards.m_systemCode = systemCode;
    for (int i = 0; i < records.size(); ++i) {
        const CardRecord &record = records[i];
        // The ref is the position in records, which m_describe indexes later.
        cards.add(record.systemCode, record.cardNumber, record.index,
                  effectOf(record.kind, record.countsAsWritten() && withdrawalTook(record.verification)), i);
    }
    cards.finish();
    // Captures a copy of records, so the descriptions stay valid after the caller's list is gone.
    cards.m_describe = [records](int ref) {
        const CardRecord &record = records[ref];
        return Card{record.index, record.when, record.surname, record.name};
    };
    return cards;
}

OutstandingCards OutstandingCards::read(const QString &workingDirectory, int32_t systemCode)
{
    OutstandingCards cards;
    cards.m_systemCode = systemCode;
    const QString path = QDir(workingDirectory).filePath(cardregister::FileName);
    // No file, or an empty one, is a register with no cards rather than an error.
    if (cardregister::notMadeYet(path))
        return cards;
    try {
        auto rows = std::make_shared<RegisterRows>(path);
        cardregister::openChecked(rows->file, dbf::DbfFile::Mode::Scan);
        const dbf::DbfHeader &header = rows->file.header();
        const Fields fields(header);
        const auto number = [](QByteArrayView raw) {
            // Unparsable numbers become -1 here instead of refusing the file, and add drops such
            // card numbers.
            return dbf::codec::decodeWholeNumber(raw).value_or(-1);
        };

        constexpr int kRowsAtOnce = 4096;
        QByteArray block;
        for (int first = 0; first < rows->file.rowCount(); first += kRowsAtOnce) {
            // Reads up to 4096 rows into one block; row i of the block starts at i * recordLength.
            const int count = rows->file.readRows(first, kRowsAtOnce, block);
            for (int i = 0; i < count; ++i) {
                const char *record = block.constData() + qsizetype(i) * header.recordLength;
                // Rows marked deleted are skipped.
                if (*record == '*')
                    continue;
                const std::optional<CardKind> kind = kindOf(bytesOf(record, fields.kind));
                // A kind the register does not know counts as putting a card out, so such a record
                // keeps its number listed.
                const Effect effect =
                    kind ? effectOf(*kind, withdrawalTook(bytesOf(record, fields.verified),
                                                          fields.outcome ? bytesOf(record, *fields.outcome)
                                                                         : QByteArrayView()))
                         : Effect::PutsOut;
                // first + i is the row's 0-based position, the ref that RegisterRows::card reads
                // back.
                cards.add(int32_t(number(bytesOf(record, fields.systemCode))),
                          number(bytesOf(record, fields.cardNumber)),
                          int(number(bytesOf(record, fields.index))), effect, first + i);
            }
        }
        cards.finish();
        // The decoder is made only after the scan, for the few rows card() is asked about.
        rows->decoder = std::make_unique<cardregister::RecordDecoder>(header, cardregister::FileName);
        cards.m_describe = [rows](int row) { return rows->card(row); };
    } catch (const PlatformError &error) {
        // Any failure discards what was gathered, so no partial set of numbers is reported, only
        // the problem text.
        cards = OutstandingCards();
        cards.m_problem = QStringLiteral("card register unreadable: %1").arg(error.message());
    } catch (const std::exception &error) {
        cards = OutstandingCards();
        cards.m_problem =
            QStringLiteral("card register unreadable: %1").arg(QString::fromLocal8Bit(error.what()));
    }
    return cards;
}

OutstandingCards::Card OutstandingCards::card(qint64 cardNumber) const
{
    const auto found = m_latest.constFind(cardNumber);
    // Index -1 tells the caller that no describing record is available.
    if (found == m_latest.cend() || !m_describe)
        return {-1, {}, {}, {}};
    return m_describe(found.value());
}

QString OutstandingCards::reason(qint64 cardNumber) const
{
    if (!contains(cardNumber))
        return {};
    const Card found = card(cardNumber);
    // Empty surname and name join to a single space, which trimmed() removes.
    const QString holder = QStringList{found.surname, found.name}.join(QLatin1Char(' ')).trimmed();
    const QString date = found.when.toString(QStringLiteral("yyyy-MM-dd"));
    // Index -1 comes from a record that could not be read back, so only the general sentence is
    // given.
    if (found.index < 0)
        return QStringLiteral("the register holds a card of it never withdrawn");
    // With no holder name left, the card is named by its date alone.
    if (holder.isEmpty())
        return QStringLiteral("its card of %1 is not withdrawn").arg(date);
    return QStringLiteral("%1's card of %2 is not withdrawn").arg(holder, date);
}
