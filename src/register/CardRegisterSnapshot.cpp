#include "register/CardRegisterSnapshot.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/DbfFile.h"
#include "platform/dbase/FieldCodec.h"
#include "register/CardRegisterTable.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// The fields searched, each followed by a line break so that no text found runs across two.
const char *const kSearched[] = {"SURNAME", "NAME", "READER", "CARD_NR", "KIND"};

int searchStride(const dbf::DbfHeader &header)
{
    int stride = 0;
    for (const char *name : kSearched) {
        for (const dbf::FieldDef &field : header.fields) {
            if (field.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                stride += field.length + 1;
        }
    }
    return stride;
}

QByteArray lowerCaseBytes(const dbf::CodePage &codePage)
{
    QByteArray lower(256, '\0');
    for (int byte = 0; byte < 256; ++byte) {
        const char b = char(byte);
        const QString lowered = codePage.decode(QByteArrayView(&b, 1)).toLower();
        const std::optional<QByteArray> encoded = codePage.encode(lowered);
        lower[byte] = encoded && encoded->size() == 1 ? encoded->at(0) : b;
    }
    return lower;
}

} // namespace

CardRegisterSnapshot::CardRegisterSnapshot() = default;
CardRegisterSnapshot::~CardRegisterSnapshot() = default;
CardRegisterSnapshot::CardRegisterSnapshot(CardRegisterSnapshot &&) noexcept = default;
CardRegisterSnapshot &CardRegisterSnapshot::operator=(CardRegisterSnapshot &&) noexcept = default;

CardRegisterSnapshot CardRegisterSnapshot::read(const QString &path)
{
    CardRegisterSnapshot snapshot;
    const QFileInfo info(path);
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return snapshot; // not made yet
    const QString fileName = QFileInfo(path).fileName();
    auto file = std::make_unique<dbf::DbfFile>(path);
    file->open(dbf::DbfFile::Mode::ReadOnly);
    for (const dbf::Finding &finding : file->findings()) {
        if (finding.level == dbf::Finding::Level::Error)
            throw PlatformError(QStringLiteral("%1 is damaged: %2.").arg(fileName, finding.text));
    }
    const dbf::DbfHeader &header = file->header();
    cardregister::requireRegisterFields(header, fileName);

    snapshot.m_rows.reserve(file->rowCount());
    for (int row = 0; row < file->rowCount(); ++row) {
        if (!file->isDeleted(row))
            snapshot.m_rows.append(row);
    }
    snapshot.m_lower = lowerCaseBytes(header.codePage());
    const int stride = searchStride(header);
    snapshot.m_search = QByteArray(qsizetype(stride) * snapshot.m_rows.size(), '\n');
    const auto *lower = reinterpret_cast<const uchar *>(snapshot.m_lower.constData());
    QList<dbf::FieldDef> searched;
    for (const char *name : kSearched) {
        for (const dbf::FieldDef &field : header.fields) {
            if (field.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                searched.append(field);
        }
    }
    char *out = snapshot.m_search.data();
    for (int row : std::as_const(snapshot.m_rows)) {
        const char *record = file->record(row);
        for (const dbf::FieldDef &field : std::as_const(searched)) {
            for (int i = 0; i < field.length; ++i)
                out[i] = char(lower[uchar(record[field.offset + i])]);
            out += field.length + 1;
        }
    }
    snapshot.m_decoder = std::make_unique<cardregister::RecordDecoder>(header, fileName);
    snapshot.m_file = std::move(file);
    return snapshot;
}

CardRecord CardRegisterSnapshot::card(int i) const
{
    const int row = m_rows[i];
    return m_decoder->decode(m_file->record(row), row + 1);
}

QVector<int> CardRegisterSnapshot::matching(const QString &text, const QVector<int> *within) const
{
    QVector<int> found;
    if (m_rows.isEmpty())
        return found;
    const qsizetype stride = m_search.size() / m_rows.size();
    if (text.isEmpty()) {
        found.reserve(m_rows.size());
        for (int i = size() - 1; i >= 0; --i)
            found.append(i);
        return found;
    }
    std::optional<QByteArray> needle = m_decoder->codePage().encode(text);
    if (!needle || needle->contains('\n'))
        return found; // no card can hold it
    for (char &c : *needle)
        c = m_lower[uchar(c)];
    const char *search = m_search.constData();
    const std::string_view wanted(needle->constData(), size_t(needle->size()));
    // Looking at most of the cards one by one costs more than one pass over the whole block.
    if (within && within->size() < size() / 8) {
        for (int i : *within) {
            if (std::string_view(search + i * stride, size_t(stride)).find(wanted) != std::string_view::npos)
                found.append(i);
        }
        return found;
    }
    // One pass over the whole block, newest first afterwards.
    const std::string_view all(search, size_t(m_search.size()));
    size_t at = 0;
    while (at < all.size()) {
        const size_t hit = all.find(wanted, at);
        if (hit == std::string_view::npos)
            break;
        const int i = int(qsizetype(hit) / stride);
        found.append(i);
        at = size_t((i + 1) * stride);
    }
    std::reverse(found.begin(), found.end());
    return found;
}

QList<CardRecord> CardRegisterSnapshot::cardsOfHolder(int32_t systemCode, qint64 holderNumber) const
{
    QList<CardRecord> cards;
    if (!m_file)
        return cards; // no register yet
    // Compared as stored first, decoded only when the holder's number matches.
    const dbf::DbfHeader &header = m_file->header();
    const dbf::FieldDef *holder = nullptr;
    for (const dbf::FieldDef &field : header.fields) {
        if (field.name.compare(QLatin1String("HOLDER"), Qt::CaseInsensitive) == 0)
            holder = &field;
    }
    if (!holder)
        return cards;
    const dbf::codec::Encoded wanted = dbf::codec::encodeInteger(holderNumber, *holder);
    if (!wanted.error.isEmpty())
        return cards;
    for (int i = 0; i < size(); ++i) {
        const char *record = m_file->record(m_rows[i]);
        if (memcmp(record + holder->offset, wanted.bytes.constData(), size_t(holder->length)) != 0)
            continue;
        CardRecord found = card(i);
        if (found.systemCode == systemCode)
            cards.append(std::move(found));
    }
    return cards;
}
