#include "stale/RegisterCards.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/DbfFile.h"
#include "platform/dbase/FieldCodec.h"
#include "register/CardRegisterTable.h"
#include "stale/StaleCards.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <memory>
#include <vector>

namespace stale {

namespace {

const dbf::FieldDef *findField(const dbf::DbfHeader &header, const char *name)
{
    for (const dbf::FieldDef &field : header.fields) {
        if (field.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

const dbf::FieldDef &fieldNamed(const dbf::DbfHeader &header, const char *name)
{
    for (const dbf::FieldDef &field : header.fields) {
        if (field.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return field;
    }
    throw PlatformError(
        QStringLiteral("%1 has no field %2.").arg(cardregister::FileName, QLatin1String(name)));
}

QByteArrayView bytesOf(const char *record, const dbf::FieldDef &field)
{
    return QByteArrayView(record + field.offset, field.length);
}

qint64 numberOf(const char *record, const dbf::FieldDef &field)
{
    return dbf::codec::decodeWholeNumber(bytesOf(record, field)).value_or(0);
}

// The texts of the kinds and verifications, as stored.
struct Texts {
    std::array<QByteArray, 4> kinds;
    std::array<QByteArray, 4> verifications;
    std::array<QByteArray, 4> outcomes;
    Texts()
    {
        for (int o = 0; o < 4; ++o)
            outcomes[size_t(o)] = cardregister::outcomeText(CardOutcome(o)).toLatin1();
        for (int k = 0; k < 4; ++k)
            kinds[size_t(k)] = cardregister::kindText(CardKind(k)).toLatin1();
        for (int v = 0; v < 4; ++v)
            verifications[size_t(v)] = cardregister::verificationText(Verification(v)).toLatin1();
    }
};

// The text's place in texts, as stored (blank-padded); -1 for none. Without allocating.
template<size_t N> int textIndex(QByteArrayView raw, const std::array<QByteArray, N> &texts)
{
    const QByteArrayView text = dbf::codec::withoutPadding(raw);
    for (size_t i = 0; i < N; ++i) {
        if (text == QByteArrayView(texts[i]))
            return int(i);
    }
    return -1;
}

// One field's texts as the register writes them (blank-padded to the field's width), so that a
// record written so is told with one comparison; any other spelling goes the way textIndex() reads.
template<size_t N> class FieldTexts {
public:
    FieldTexts(const std::array<QByteArray, N> &texts, const dbf::FieldDef &field)
        : m_texts(texts), m_field(field)
    {
        for (size_t i = 0; i < N; ++i) {
            m_padded[i] = texts[i];
            if (m_padded[i].size() <= field.length)
                m_padded[i].append(QByteArray(field.length - m_padded[i].size(), ' '));
        }
    }
    int indexIn(const char *record) const
    {
        const QByteArrayView raw = bytesOf(record, m_field);
        for (size_t i = 0; i < N; ++i) {
            if (m_padded[i].size() == raw.size() &&
                std::memcmp(m_padded[i].constData(), raw.data(), size_t(raw.size())) == 0)
                return int(i);
        }
        return textIndex(raw, m_texts);
    }

private:
    const std::array<QByteArray, N> &m_texts;
    const dbf::FieldDef &m_field;
    std::array<QByteArray, N> m_padded;
};

// The register read piece by piece and the cards out there chosen from it. Of each card that may be
// out there only its key and its surname, name and rights bytes are kept; a card is read again
// and decoded whole only when it is listed.
class ChosenCards final : public CardsOut {
public:
    ChosenCards(const QString &path, std::optional<int32_t> systemCode);

    std::optional<int32_t> systemCode() const { return m_systemCode; }

    int count() const override { return int(m_chosen.size()); }
    qint64 holder(int card) const override { return m_keys[size_t(m_chosen[size_t(card)])].holder; }
    Rights rights(int card) const override
    {
        // As the register decodes them: twelve bytes in hex, anything else the slow way.
        const QByteArrayView hex = kept(m_chosen[size_t(card)], RightsBytes);
        std::array<uchar, ReaderCount / 8> bytes{};
        if (hex.size() == 2 * qsizetype(bytes.size())) {
            bool plain = true;
            for (size_t k = 0; k < bytes.size() && plain; ++k) {
                const int high = hexDigit(hex[qsizetype(2 * k)]);
                const int low = hexDigit(hex[qsizetype(2 * k + 1)]);
                plain = high >= 0 && low >= 0;
                bytes[k] = uchar(high << 4 | low);
            }
            if (plain)
                return rightsOfBytes(bytes.data(), int(bytes.size()));
        }
        return rightsOfCard(QByteArray::fromHex(dbf::codec::trimmedAscii(hex)));
    }
    bool heldBy(int card, const QString &surname, const QString &name) const override
    {
        const int key = m_chosen[size_t(card)];
        const std::optional<QLatin1StringView> cardSurname = plainText(kept(key, Surname));
        const std::optional<QLatin1StringView> cardName = plainText(kept(key, Name));
        if (cardSurname && cardName) // as decoded: plain ASCII stands for itself in every code page
            return (surname == *cardSurname && name == *cardName) ||
                   (QStringView(surname).trimmed().compare(cardSurname->trimmed(), Qt::CaseInsensitive) ==
                        0 &&
                    QStringView(name).trimmed().compare(cardName->trimmed(), Qt::CaseInsensitive) == 0);
        return samePerson(surname, name, text(key, Surname), text(key, Name));
    }
    CardRecord record(int card) const override
    {
        // The cards listed are asked for in the register's order, some close together: a few rows
        // are read at once.
        const int row = m_rows[size_t(m_chosen[size_t(card)])];
        if (row < m_readFirst || row >= m_readFirst + m_readCount) {
            m_readCount = m_file.readRows(row, kReadAhead, m_read);
            m_readFirst = row;
            if (m_readCount < 1)
                throw PlatformError(
                    QStringLiteral("%1 was cut short while it was read.").arg(cardregister::FileName));
        }
        return m_decoder->decode(
            m_read.constData() + qsizetype(row - m_readFirst) * m_file.header().recordLength, row + 1);
    }

private:
    enum Kept { Surname, Name, RightsBytes };

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }
    // The text as decodeCharacter() gives it when its bytes are all ASCII.
    static std::optional<QLatin1StringView> plainText(QByteArrayView raw)
    {
        qsizetype end = raw.size();
        while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
            --end;
        for (qsizetype i = 0; i < end; ++i) {
            if (uchar(raw[i]) >= 0x80)
                return std::nullopt;
        }
        return QLatin1StringView(raw.data(), end);
    }
    QByteArrayView kept(int key, Kept field) const
    {
        const char *bytes = m_kept.data() + size_t(key) * m_keptLength;
        switch (field) {
        case Surname:
            return QByteArrayView(bytes, m_surname->length);
        case Name:
            return QByteArrayView(bytes + m_surname->length, m_name->length);
        case RightsBytes:
            break;
        }
        return QByteArrayView(bytes + m_surname->length + m_name->length, m_rights->length);
    }
    QString text(int key, Kept field) const
    {
        return dbf::codec::decodeCharacter(kept(key, field), m_codePage);
    }

    mutable dbf::DbfFile m_file;
    static constexpr int kReadAhead = 16;
    mutable QByteArray m_read; // rows from m_readFirst on
    mutable int m_readFirst = 0;
    mutable int m_readCount = 0;
    dbf::CodePage m_codePage;
    const dbf::FieldDef *m_surname = nullptr;
    const dbf::FieldDef *m_name = nullptr;
    const dbf::FieldDef *m_rights = nullptr;
    std::unique_ptr<cardregister::RecordDecoder> m_decoder;
    std::optional<int32_t> m_systemCode;
    // The cards that may be out there (written, of the system code, of a holder): their keys,
    // rows and kept bytes.
    std::vector<stale::CardKey> m_keys;
    std::vector<int> m_rows;
    std::vector<char> m_kept;
    size_t m_keptLength = 0;
    std::vector<int> m_chosen; // the keys of the cards out there, ascending
};

ChosenCards::ChosenCards(const QString &path, std::optional<int32_t> systemCode)
    : m_file(path), m_codePage(dbf::CodePage::windows1250()), m_systemCode(systemCode)
{
    dbf::DbfFile &file = m_file;
    file.open(dbf::DbfFile::Mode::Scan);
    const dbf::DbfHeader &header = file.header();
    // A register shorter than its header says is damaged (the rows present are all that is read).
    const qint64 present =
        (QFileInfo(path).size() - header.headerLength) / std::max(1, int(header.recordLength));
    if (header.recordCount > present)
        throw PlatformError(
            QStringLiteral("%1 is damaged: the header counts %2 records but only %3 are present.")
                .arg(cardregister::FileName)
                .arg(header.recordCount)
                .arg(present));
    cardregister::requireRegisterFields(header, cardregister::FileName);
    const dbf::FieldDef &kind = fieldNamed(header, "KIND");
    const dbf::FieldDef &sysCode = fieldNamed(header, "SYS_CODE");
    const dbf::FieldDef &index = fieldNamed(header, "CARD_INDEX");
    const dbf::FieldDef &holder = fieldNamed(header, "HOLDER");
    const dbf::FieldDef &verified = fieldNamed(header, "VERIFIED");
    const dbf::FieldDef *outcome = findField(header, "OUTCOME"); // none in an older register
    m_surname = &fieldNamed(header, "SURNAME");
    m_name = &fieldNamed(header, "NAME");
    m_rights = &fieldNamed(header, "RIGHTS");
    m_keptLength = size_t(m_surname->length + m_name->length + m_rights->length);
    m_codePage = header.codePage();
    m_decoder = std::make_unique<cardregister::RecordDecoder>(header, cardregister::FileName);
    static const Texts texts;
    const FieldTexts kinds(texts.kinds, kind);
    const FieldTexts verifications(texts.verifications, verified);
    const std::optional<FieldTexts<4>> outcomes =
        outcome ? std::optional<FieldTexts<4>>(std::in_place, texts.outcomes, *outcome) : std::nullopt;
    const int recordLength = header.recordLength;
    constexpr int kBlock = 2048; // rows read at once

    // A person's card of the register (a user card, a duplicate or a withdrawal card); -1 for another.
    const auto kindOf = [&](const char *record) {
        if (*record == '*')
            return -1; // deleted
        const int k = kinds.indexIn(record);
        // A record the register cannot have written is the register window's to tell.
        return k < 0 || CardKind(k) == CardKind::ReaderCard ? -1 : k;
    };
    QByteArray block;
    // Without a system code asked for, the newest person's card names it.
    for (int end = file.rowCount(); !m_systemCode && end > 0; end -= kBlock) {
        const int first = std::max(0, end - kBlock);
        const int read = file.readRows(first, end - first, block);
        for (int row = read - 1; row >= 0 && !m_systemCode; --row) {
            const char *record = block.constData() + qsizetype(row) * recordLength;
            if (kindOf(record) >= 0)
                m_systemCode = int32_t(numberOf(record, sysCode));
        }
    }
    if (!m_systemCode)
        return;

    // The fields that choose the cards out there, of every card that may be out there; its surname,
    // name and rights kept as stored.
    m_keys.reserve(size_t(file.rowCount()));
    m_rows.reserve(size_t(file.rowCount()));
    m_kept.reserve(size_t(file.rowCount()) * m_keptLength);
    CardRecord card; // what countsAsWritten() reads: its verification and outcome
    for (int first = 0; first < file.rowCount(); first += kBlock) {
        const int read = file.readRows(first, kBlock, block);
        for (int r = 0; r < read; ++r) {
            const char *record = block.constData() + qsizetype(r) * recordLength;
            const int k = kindOf(record);
            if (k < 0)
                continue;
            const int v = verifications.indexIn(record);
            card.verification = v < 0 ? Verification::NotVerified : Verification(v);
            // As the register reads it: a blank outcome is that of a record made before outcomes were kept.
            const int o = outcomes ? outcomes->indexIn(record) : -1;
            card.outcome = o < 0 ? cardregister::outcomeOfOlderRecord(card.verification) : CardOutcome(o);
            const stale::CardKey key{CardKind(k), int32_t(numberOf(record, sysCode)),
                                     numberOf(record, holder), int(numberOf(record, index)),
                                     countsAsWritten(card)};
            if (key.systemCode != *m_systemCode || key.holder <= 0 || !key.written)
                continue; // never out there
            m_keys.push_back(key);
            m_rows.push_back(first + r);
            for (const dbf::FieldDef *field : {m_surname, m_name, m_rights})
                m_kept.insert(m_kept.end(), record + field->offset, record + field->offset + field->length);
        }
    }

    // The surname and name compared as stored first, decoded only when the bytes differ.
    const auto samePersonAt = [&](int a, int b) {
        if (kept(a, Surname) == kept(b, Surname) && kept(a, Name) == kept(b, Name))
            return true;
        return samePerson(text(a, Surname), text(a, Name), text(b, Surname), text(b, Name));
    };
    m_chosen = cardsOutThere(m_keys, *m_systemCode, samePersonAt);
}

// What is read of the register of workingDirectory: its cards out there, or the note why there are none.
template<typename Result, typename Each>
Result fromRegister(const QString &workingDirectory, std::optional<int32_t> systemCode, Each each)
{
    const QString path = QDir(workingDirectory).filePath(cardregister::FileName);
    if (!QFileInfo::exists(path)) {
        Result none;
        none.systemCode = systemCode;
        none.note = QStringLiteral("No card register in this folder (%1): no card written by the program is "
                                   "known, so none can be listed.")
                        .arg(cardregister::FileName);
        return none;
    }
    try {
        const ChosenCards cards(path, systemCode);
        Result result = each(cards);
        result.systemCode = cards.systemCode();
        return result;
    } catch (const PlatformError &error) {
        Result none;
        none.systemCode = systemCode;
        none.note = QStringLiteral("The card register cannot be read, so no card can be listed: %1")
                        .arg(WithFullStop(error.message()));
        return none;
    }
}

} // namespace

RegisterCards readRegisterCards(const QString &workingDirectory, std::optional<int32_t> systemCode)
{
    return fromRegister<RegisterCards>(workingDirectory, systemCode, [](const ChosenCards &cards) {
        RegisterCards result;
        for (int i = 0; i < cards.count(); ++i)
            result.cardsOut.append(cards.record(i));
        return result;
    });
}

RegisterLists compareWithRegister(const RightsOverview &now, const QString &workingDirectory,
                                  std::optional<int32_t> systemCode)
{
    RegisterLists result =
        fromRegister<RegisterLists>(workingDirectory, systemCode, [&](const ChosenCards &cards) {
            return RegisterLists{compare(now, cards), {}, {}};
        });
    result.lists.note = result.note;
    return result;
}

DeniedByCards deniedByCardsOutThere(const RightsOverview &now, const QString &workingDirectory,
                                    int32_t systemCode)
{
    const RegisterLists compared = compareWithRegister(now, workingDirectory, systemCode);
    const Lists &lists = compared.lists;
    DeniedByCards denied;
    denied.note = compared.note;
    denied.perGroup.resize(size_t(now.groupCount()));
    for (const StaleHolder &holder : lists.holders) {
        if (holder.groupIndex < 0)
            continue;
        for (int r = 0; r < ReaderCount; ++r)
            denied.perGroup[size_t(holder.groupIndex)][size_t(r)] += holder.opensDenied[size_t(r)] ? 1 : 0;
    }
    for (const GoneCard &card : lists.gone) {
        for (int r = 0; r < ReaderCount; ++r)
            denied.gone[size_t(r)] += card.opens[size_t(r)] ? 1 : 0;
    }
    return denied;
}

} // namespace stale
