#include "stale/RegisterCards.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/DbfFile.h"
#include "platform/dbase/FieldCodec.h"
#include "register/CardRegisterTable.h"
#include "stale/StaleCards.h"

#include <QDir>
#include <QFileInfo>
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

// The register opened for reading and the cards out there chosen from it by their rows.
class ChosenCards final : public CardsOut {
public:
    ChosenCards(const QString &path, std::optional<int32_t> systemCode);

    std::optional<int32_t> systemCode() const { return m_systemCode; }

    int count() const override { return int(m_rows.size()); }
    qint64 holder(int card) const override { return m_holders[size_t(card)]; }
    Rights rights(int card) const override
    {
        // As the register decodes them: twelve bytes in hex, anything else the slow way.
        const QByteArrayView hex = bytesOf(recordOf(card), *m_rights);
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
        const char *record = recordOf(card);
        const std::optional<QLatin1StringView> cardSurname = plainText(bytesOf(record, *m_surname));
        const std::optional<QLatin1StringView> cardName = plainText(bytesOf(record, *m_name));
        if (cardSurname && cardName) // as decoded: plain ASCII stands for itself in every code page
            return QStringView(surname).trimmed().compare(cardSurname->trimmed(), Qt::CaseInsensitive) == 0 &&
                   QStringView(name).trimmed().compare(cardName->trimmed(), Qt::CaseInsensitive) == 0;
        return samePerson(surname, name, text(record, *m_surname), text(record, *m_name));
    }
    CardRecord record(int card) const override
    {
        const int row = m_rows[size_t(card)];
        return m_decoder->decode(m_file.record(row), row + 1);
    }

private:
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
    const char *recordOf(int card) const { return m_file.record(m_rows[size_t(card)]); }
    QString text(const char *record, const dbf::FieldDef &field) const
    {
        return dbf::codec::decodeCharacter(bytesOf(record, field), m_codePage);
    }

    dbf::DbfFile m_file;
    dbf::CodePage m_codePage;
    const dbf::FieldDef *m_surname = nullptr;
    const dbf::FieldDef *m_name = nullptr;
    const dbf::FieldDef *m_rights = nullptr;
    std::unique_ptr<cardregister::RecordDecoder> m_decoder;
    std::optional<int32_t> m_systemCode;
    std::vector<int> m_rows;       // of the cards out there, ascending
    std::vector<qint64> m_holders; // of the same
};

ChosenCards::ChosenCards(const QString &path, std::optional<int32_t> systemCode)
    : m_file(path), m_codePage(dbf::CodePage::windows1250()), m_systemCode(systemCode)
{
    dbf::DbfFile &file = m_file;
    file.open(dbf::DbfFile::Mode::ReadOnly);
    for (const dbf::Finding &finding : file.findings()) {
        if (finding.level == dbf::Finding::Level::Error)
            throw PlatformError(
                QStringLiteral("%1 is damaged: %2.").arg(cardregister::FileName, finding.text));
    }
    const dbf::DbfHeader &header = file.header();
    cardregister::requireRegisterFields(header, cardregister::FileName);
    const dbf::FieldDef &kind = fieldNamed(header, "KIND");
    const dbf::FieldDef &sysCode = fieldNamed(header, "SYS_CODE");
    const dbf::FieldDef &index = fieldNamed(header, "CARD_INDEX");
    const dbf::FieldDef &holder = fieldNamed(header, "HOLDER");
    const dbf::FieldDef &surname = fieldNamed(header, "SURNAME");
    const dbf::FieldDef &name = fieldNamed(header, "NAME");
    const dbf::FieldDef &verified = fieldNamed(header, "VERIFIED");
    const dbf::FieldDef *outcome = findField(header, "OUTCOME"); // none in an older register
    m_surname = &surname;
    m_name = &name;
    m_rights = &fieldNamed(header, "RIGHTS");
    m_codePage = header.codePage();
    m_decoder = std::make_unique<cardregister::RecordDecoder>(header, cardregister::FileName);
    static const Texts texts;

    // The fields that choose the cards out there, of every person's card; the surname and name
    // compared as stored first, decoded only when the bytes differ.
    std::vector<stale::CardKey> keys;
    std::vector<int> rows;
    keys.reserve(size_t(file.rowCount()));
    rows.reserve(size_t(file.rowCount()));
    for (int row = 0; row < file.rowCount(); ++row) {
        if (file.isDeleted(row))
            continue;
        const char *record = file.record(row);
        const int k = textIndex(bytesOf(record, kind), texts.kinds);
        if (k < 0 || CardKind(k) == CardKind::ReaderCard)
            continue;    // a record the register cannot have written is the register window's to tell
        CardRecord card; // what countsAsWritten() reads
        const int v = textIndex(bytesOf(record, verified), texts.verifications);
        card.verification = v < 0 ? Verification::NotVerified : Verification(v);
        // As the register reads it: a blank outcome is that of a record made before outcomes were kept.
        const int o = outcome ? textIndex(bytesOf(record, *outcome), texts.outcomes) : -1;
        card.outcome = o < 0 ? cardregister::outcomeOfOlderRecord(card.verification) : CardOutcome(o);
        keys.push_back({CardKind(k), int32_t(numberOf(record, sysCode)), numberOf(record, holder),
                        int(numberOf(record, index)), countsAsWritten(card)});
        rows.push_back(row);
    }
    if (!m_systemCode && !keys.empty())
        m_systemCode = keys.back().systemCode;
    if (!m_systemCode)
        return;

    const auto samePersonAt = [&](int a, int b) {
        const char *first = file.record(rows[size_t(a)]);
        const char *second = file.record(rows[size_t(b)]);
        if (bytesOf(first, surname) == bytesOf(second, surname) &&
            bytesOf(first, name) == bytesOf(second, name))
            return true;
        return samePerson(text(first, surname), text(first, name), text(second, surname), text(second, name));
    };
    const std::vector<int> chosen = cardsOutThere(keys, *m_systemCode, samePersonAt);
    m_rows.reserve(chosen.size());
    m_holders.reserve(chosen.size());
    for (int i : chosen) {
        m_rows.push_back(rows[size_t(i)]);
        m_holders.push_back(keys[size_t(i)].holder);
    }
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
    RegisterLists result = fromRegister<RegisterLists>(
        workingDirectory, systemCode, [&](const ChosenCards &cards) { return RegisterLists{compare(now, cards), {}, {}}; });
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
