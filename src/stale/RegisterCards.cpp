#include "stale/RegisterCards.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/DbfFile.h"
#include "platform/dbase/FieldCodec.h"
#include "register/CardRegisterTable.h"
#include "stale/StaleCards.h"

#include <QDir>
#include <QFileInfo>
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

RegisterCards read(const QString &path, std::optional<int32_t> systemCode)
{
    RegisterCards result;
    dbf::DbfFile file(path);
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
    const dbf::CodePage codePage = header.codePage();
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
    if (!systemCode && !keys.empty())
        systemCode = keys.back().systemCode;
    result.systemCode = systemCode;
    if (!systemCode)
        return result;

    const auto samePersonAt = [&](int a, int b) {
        const char *first = file.record(rows[size_t(a)]);
        const char *second = file.record(rows[size_t(b)]);
        if (bytesOf(first, surname) == bytesOf(second, surname) &&
            bytesOf(first, name) == bytesOf(second, name))
            return true;
        const auto text = [&](const char *record, const dbf::FieldDef &field) {
            return dbf::codec::decodeCharacter(bytesOf(record, field), codePage);
        };
        return samePerson(text(first, surname), text(first, name), text(second, surname), text(second, name));
    };
    cardregister::RecordDecoder decoder(header, cardregister::FileName);
    for (int i : cardsOutThere(keys, *systemCode, samePersonAt))
        result.cardsOut.append(decoder.decode(file.record(rows[size_t(i)]), rows[size_t(i)] + 1));
    return result;
}

} // namespace

RegisterCards readRegisterCards(const QString &workingDirectory, std::optional<int32_t> systemCode)
{
    const QString path = QDir(workingDirectory).filePath(cardregister::FileName);
    if (!QFileInfo::exists(path)) {
        RegisterCards none;
        none.systemCode = systemCode;
        none.note = QStringLiteral("No card register in this folder (%1): no card written by the program is "
                                   "known, so none can be listed.")
                        .arg(cardregister::FileName);
        return none;
    }
    try {
        return read(path, systemCode);
    } catch (const PlatformError &error) {
        RegisterCards none;
        none.systemCode = systemCode;
        none.note = QStringLiteral("The card register cannot be read, so no card can be listed: %1")
                        .arg(WithFullStop(error.message()));
        return none;
    }
}

DeniedByCards deniedByCardsOutThere(const RightsOverview &now, const QString &workingDirectory,
                                    int32_t systemCode)
{
    const RegisterCards cards = readRegisterCards(workingDirectory, systemCode);
    const Lists lists = compare(now, cards.cardsOut);
    DeniedByCards denied;
    denied.note = cards.note;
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
