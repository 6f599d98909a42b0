#include "register/CardRegisterSnapshot.h"

#include "platform/base/PlatformError.h"
#include "platform/base/TextFold.h"
#include "platform/dbase/DbfFile.h"
#include "platform/dbase/FieldCodec.h"
#include "register/CardRegisterTable.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

// The fields searched, each followed by a line break so that no text found runs across two.
const char *const kSearched[] = {"SURNAME", "NAME", "READER", "CARD_NR", "KIND"};

// Records read from the file at once while the register is read or searched as stored.
constexpr int kRowsAtOnce = 1024;

// The kind code of a card whose kind is kept in its search text: a register with more different
// kinds than a byte can name (only a foreign or damaged one).
constexpr uchar kKindInSearchText = 255;

// Each byte of the code page as the filter compares it: lower case and without diacritics, as the
// user search folds text ("wisn" finds "Wiśniewski"); a byte whose folded letter has no byte of its
// own stays as it is.
QByteArray foldedBytes(const dbf::CodePage &codePage)
{
    QByteArray folded(256, '\0');
    for (int byte = 0; byte < 256; ++byte) {
        const char b = char(byte);
        const QString letter = textfold::fold(codePage.decode(QByteArrayView(&b, 1)));
        const std::optional<QByteArray> encoded = codePage.encode(letter);
        folded[byte] = encoded && encoded->size() == 1 ? encoded->at(0) : b;
    }
    return folded;
}

} // namespace

CardRegisterSnapshot::CardRegisterSnapshot() = default;
CardRegisterSnapshot::~CardRegisterSnapshot() = default;
CardRegisterSnapshot::CardRegisterSnapshot(CardRegisterSnapshot &&) noexcept = default;
CardRegisterSnapshot &CardRegisterSnapshot::operator=(CardRegisterSnapshot &&) noexcept = default;

CardRegisterSnapshot CardRegisterSnapshot::read(const QString &path)
{
    CardRegisterSnapshot snapshot;
    if (cardregister::notMadeYet(path))
        return snapshot;
    const QString fileName = QFileInfo(path).fileName();
    auto file = std::make_unique<dbf::DbfFile>(path);
    cardregister::openChecked(*file, dbf::DbfFile::Mode::Scan, fileName);
    const dbf::DbfHeader &header = file->header();

    snapshot.m_lower = foldedBytes(header.codePage());
    const auto *lower = reinterpret_cast<const uchar *>(snapshot.m_lower.constData());
    for (const char *name : kSearched) {
        for (const dbf::FieldDef &field : header.fields) {
            if (field.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                snapshot.m_searched.append(field);
        }
    }
    const dbf::FieldDef *holder = nullptr;
    const dbf::FieldDef *kind = nullptr;
    for (const dbf::FieldDef &field : header.fields) {
        if (field.name.compare(QLatin1String("HOLDER"), Qt::CaseInsensitive) == 0)
            holder = &field;
        if (field.name.compare(QLatin1String("KIND"), Qt::CaseInsensitive) == 0)
            kind = &field;
    }
    const int holderLength = holder ? holder->length : 0;
    snapshot.m_starts.reserve(file->rowCount() + 1);
    snapshot.m_holders.reserve(qsizetype(holderLength) * file->rowCount());
    if (kind)
        snapshot.m_kinds.reserve(file->rowCount());
    QByteArray piece;
    QByteArray text;
    for (int first = 0; first < file->rowCount(); first += kRowsAtOnce) {
        const int count = file->readRows(first, kRowsAtOnce, piece);
        for (int k = 0; k < count; ++k) {
            const char *record = piece.constData() + qsizetype(k) * header.recordLength;
            if (*record == '*') {
                // The first removed record: from here on each card's row is kept.
                if (snapshot.m_rows.isEmpty()) {
                    snapshot.m_rows.reserve(file->rowCount());
                    for (int row = 0; row < snapshot.m_count; ++row)
                        snapshot.m_rows.append(row);
                }
                continue;
            }
            if (!snapshot.m_rows.isEmpty() || snapshot.m_count != first + k)
                snapshot.m_rows.append(first + k);
            ++snapshot.m_count;
            snapshot.m_starts.append(quint32(snapshot.m_search.size()));
            for (const dbf::FieldDef &field : std::as_const(snapshot.m_searched)) {
                const char *begin = record + field.offset;
                const char *end = begin + field.length;
                while (begin < end && *begin == ' ')
                    ++begin;
                while (end > begin && end[-1] == ' ')
                    --end;
                text.resize(end - begin);
                for (qsizetype at = 0; at < text.size(); ++at)
                    text[at] = char(lower[uchar(begin[at])]);
                // The few kinds of card are kept once each and named by a byte per card.
                if (kind && field.offset == kind->offset) {
                    const uchar code = snapshot.kindCode(text);
                    snapshot.m_kinds += char(code);
                    if (code != kKindInSearchText)
                        continue;
                }
                snapshot.m_search += text;
                snapshot.m_search += '\n';
            }
            if (holder)
                snapshot.m_holders.append(record + holder->offset, holderLength);
        }
        if (snapshot.m_search.size() > std::numeric_limits<quint32>::max() / 2)
            throw PlatformError(QStringLiteral("%1 holds too many cards to be shown.").arg(fileName));
    }
    snapshot.m_starts.append(quint32(snapshot.m_search.size()));
    snapshot.m_search.squeeze();
    snapshot.m_rows.squeeze();
    snapshot.m_kinds.squeeze();
    snapshot.m_decoder = std::make_unique<cardregister::RecordDecoder>(header, fileName);
    snapshot.m_file = std::move(file);
    return snapshot;
}

CardRecord CardRegisterSnapshot::card(int i) const
{
    const int row = rowOf(i);
    QByteArray record;
    m_file->readRows(row, 1, record);
    return m_decoder->decode(record.constData(), row + 1);
}

uchar CardRegisterSnapshot::kindCode(const QByteArray &folded)
{
    const qsizetype known = m_kindTexts.indexOf(folded);
    if (known >= 0)
        return uchar(known);
    if (m_kindTexts.size() >= kKindInSearchText)
        return kKindInSearchText;
    m_kindTexts.append(folded);
    return uchar(m_kindTexts.size() - 1);
}

QVector<int> CardRegisterSnapshot::matching(const QString &text, const QVector<int> *within) const
{
    QVector<int> found;
    if (m_count == 0)
        return found;
    if (text.isEmpty()) {
        found.reserve(m_count);
        for (int i = size() - 1; i >= 0; --i)
            found.append(i);
        return found;
    }
    std::optional<QByteArray> needle = m_decoder->codePage().encode(textfold::fold(text));
    if (!needle || needle->contains('\n'))
        return found;      // no card can hold it
    if (needle->isEmpty()) // only marks that folding takes away: every card matches, as for no text
        return matching(QString(), nullptr);
    for (char &c : *needle)
        c = m_lower[uchar(c)];
    const std::string_view wanted(needle->constData(), size_t(needle->size()));
    // A text with a blank at either end can run into a field's padding, which the search text
    // leaves out; any other text found in a field lies between its first and last non-blank.
    if (wanted.front() == ' ' || wanted.back() == ' ')
        return matchingAsStored(wanted);
    // The kinds holding the text: their cards match whatever their search text holds.
    std::array<bool, 256> kindHolds{};
    bool anyKind = false;
    for (qsizetype k = 0; k < m_kindTexts.size(); ++k) {
        kindHolds[size_t(k)] =
            std::string_view(m_kindTexts[k].constData(), size_t(m_kindTexts[k].size())).find(wanted) !=
            std::string_view::npos;
        anyKind = anyKind || kindHolds[size_t(k)];
    }
    const auto kindMatches = [&](int i) { return anyKind && kindHolds[uchar(m_kinds[i])]; };
    const char *search = m_search.constData();
    // Looking at most of the cards one by one costs more than one pass over the whole block.
    if (within && within->size() < size() / 8) {
        for (int i : *within) {
            const std::string_view own(search + m_starts[i], m_starts[i + 1] - m_starts[i]);
            if (kindMatches(i) || own.find(wanted) != std::string_view::npos)
                found.append(i);
        }
        return found;
    }
    // One pass over the whole block, newest first afterwards.
    const std::string_view all(search, size_t(m_search.size()));
    size_t at = 0;
    int i = 0;
    while (at < all.size()) {
        const size_t hit = all.find(wanted, at);
        if (hit == std::string_view::npos)
            break;
        while (m_starts[i + 1] <= hit)
            ++i;
        found.append(i);
        at = m_starts[i + 1];
    }
    if (!anyKind) {
        std::reverse(found.begin(), found.end());
        return found;
    }
    QVector<int> withKinds;
    qsizetype next = found.size() - 1;
    for (int card = size() - 1; card >= 0; --card) {
        while (next >= 0 && found[next] > card)
            --next;
        if (kindMatches(card) || (next >= 0 && found[next] == card))
            withKinds.append(card);
    }
    return withKinds;
}

QVector<int> CardRegisterSnapshot::matchingAsStored(std::string_view wanted) const
{
    // Each card's searched fields with their padding, as a pass over the file.
    QVector<int> found;
    const dbf::DbfHeader &header = m_file->header();
    qsizetype width = 0;
    for (const dbf::FieldDef &field : m_searched)
        width += field.length + 1;
    QByteArray text(width, '\n');
    const auto *lower = reinterpret_cast<const uchar *>(m_lower.constData());
    QByteArray piece;
    int i = 0;
    for (int first = 0; first < m_file->rowCount() && i < size(); first += kRowsAtOnce) {
        const int count = m_file->readRows(first, kRowsAtOnce, piece);
        for (; i < size() && rowOf(i) < first + count; ++i) {
            const char *record = piece.constData() + qsizetype(rowOf(i) - first) * header.recordLength;
            char *out = text.data();
            for (const dbf::FieldDef &field : m_searched) {
                for (int k = 0; k < field.length; ++k)
                    out[k] = char(lower[uchar(record[field.offset + k])]);
                out += field.length + 1;
            }
            if (std::string_view(text.constData(), size_t(width)).find(wanted) != std::string_view::npos)
                found.append(i);
        }
    }
    std::reverse(found.begin(), found.end());
    return found;
}

QList<CardRecord> CardRegisterSnapshot::cardsOfHolder(int32_t systemCode, qint64 holderNumber) const
{
    // Compared as stored first, read and decoded only when the holder's number matches.
    QList<CardRecord> cards;
    if (!m_file || m_count == 0)
        return cards; // no register yet, or none of its cards
    const dbf::FieldDef *holder = nullptr;
    for (const dbf::FieldDef &field : m_file->header().fields) {
        if (field.name.compare(QLatin1String("HOLDER"), Qt::CaseInsensitive) == 0)
            holder = &field;
    }
    if (!holder)
        return cards;
    const dbf::codec::Encoded wanted = dbf::codec::encodeInteger(holderNumber, *holder);
    if (!wanted.error.isEmpty())
        return cards;
    const char *stored = m_holders.constData();
    for (int i = 0; i < size(); ++i, stored += holder->length) {
        if (memcmp(stored, wanted.bytes.constData(), size_t(holder->length)) != 0)
            continue;
        CardRecord found = card(i);
        if (found.systemCode == systemCode)
            cards.append(std::move(found));
    }
    return cards;
}
