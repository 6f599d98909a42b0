#include "register/CardRegister.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/DbfFile.h"
#include "platform/dbase/FieldCodec.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbase/HeaderOnlyAppend.h"
#include "platform/dbase/TableCreator.h"
#include "platform/files/SafeFile.h"
#include "register/CardRegisterTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

// Thrown from inside an append that found a register of the older layout.
struct OlderLayout {};

} // namespace

CardRegister::CardRegister(QString workingDirectory)
    : m_path(QDir(workingDirectory).filePath(cardregister::FileName))
{}

QString CardRegister::filePath() const
{
    return m_path;
}

dbf::FileWriter &CardRegister::writer() const
{
    return m_writer ? *m_writer : dbf::FileWriter::standard();
}

void CardRegister::create() const
{
    // Written whole and moved into place (mode 0600), so that a crash or a full disk while it is made
    // never leaves a half-made register that later appends would take for a damaged one. One made
    // meanwhile by another program is kept.
    try {
        dbf::createTable(m_path, cardregister::fields());
    } catch (const PlatformError &) {
        if (!QFileInfo::exists(m_path))
            throw;
    }
}

void CardRegister::moveToPresentLayout() const
{
    // The new field comes last, so each record keeps its bytes and gets a blank OUTCOME, which
    // reads as the completed record it was. The whole file is replaced at once: old or new.
    dbf::DbfFile file(m_path);
    cardregister::openChecked(file, dbf::DbfFile::Mode::ReadOnly);
    if (!cardregister::isOlderLayout(file.header()))
        return;
    dbf::DbfHeader header = file.header();
    header.fields = cardregister::fields();
    header.recordCount = quint32(file.rowCount());
    QByteArray bytes = header.serialize();
    const int oldLength = file.header().recordLength;
    const int added = cardregister::fields().constLast().length;
    bytes.reserve(bytes.size() + qsizetype(file.rowCount()) * (oldLength + added) + 1);
    const QByteArray blank(added, ' ');
    for (int row = 0; row < file.rowCount(); ++row) {
        bytes.append(file.record(row), oldLength);
        bytes.append(blank);
    }
    bytes.append('\x1A');
    file.close();
    struct stat existing {};
    const int mode =
        ::stat(QFile::encodeName(m_path).constData(), &existing) == 0 ? int(existing.st_mode & 0777) : 0600;
    try {
        files::writeFileAtomically(m_path, bytes, mode); // the register keeps the mode it had
    } catch (const PlatformError &error) {
        throw PlatformError(QStringLiteral("Cannot add the field OUTCOME to %1: %2")
                                .arg(cardregister::FileName, error.message()));
    }
}

int CardRegister::append(const CardRecord &card)
{
    if (cardregister::notMadeYet(m_path)) {
        QFile::remove(m_path);
        create();
    }
    const auto appendOnce = [&] {
        return dbf::appendReadingHeaderOnly(
            m_path,
            [&](const dbf::DbfHeader &header) {
                cardregister::requireRegisterFields(header, cardregister::FileName);
                if (cardregister::isOlderLayout(header))
                    throw OlderLayout{};
                return cardregister::encodeRecord(card, header);
            },
            writer());
    };
    try {
        return appendOnce();
    } catch (const OlderLayout &) {
        moveToPresentLayout();
        return appendOnce();
    }
}

void CardRegister::complete(int row, const CardRecord &card)
{
    dbf::rewriteReadingHeaderOnly(
        m_path, row,
        [&](const dbf::DbfHeader &header) {
            cardregister::requireRegisterFields(header, cardregister::FileName);
            if (cardregister::isOlderLayout(header))
                throw PlatformError(QStringLiteral("%1 was replaced by a register without the field OUTCOME.")
                                        .arg(cardregister::FileName));
            return cardregister::encodeRecord(card, header);
        },
        writer());
}

QList<CardRecord> CardRegister::settleUnfinished()
{
    QList<CardRecord> unfinished;
    if (cardregister::notMadeYet(m_path))
        return unfinished;
    // One write at a time is ever under way, so records left being written can only end the file.
    dbf::DbfFile file(m_path);
    cardregister::openChecked(file, dbf::DbfFile::Mode::Scan);
    const dbf::DbfHeader &header = file.header();
    if (cardregister::isOlderLayout(header))
        return unfinished;
    cardregister::RecordDecoder decoder(header, cardregister::FileName);
    QList<int> rows;
    QByteArray bytes;
    for (int row = file.rowCount() - 1; row >= 0; --row) {
        if (file.readRows(row, 1, bytes) != 1 || bytes.startsWith('*'))
            break;
        CardRecord card = decoder.decode(bytes.constData(), row + 1);
        if (card.outcome != CardOutcome::BeingWritten)
            break;
        card.outcome = CardOutcome::UnknownOutcome;
        unfinished.prepend(card);
        rows.prepend(row);
    }
    file.close();
    for (int i = 0; i < rows.size(); ++i)
        complete(rows[i], unfinished[i]);
    return unfinished;
}

QList<CardRecord> CardRegister::readAll() const
{
    if (cardregister::notMadeYet(m_path))
        return {};
    dbf::DbfFile file(m_path);
    cardregister::openChecked(file, dbf::DbfFile::Mode::ReadOnly);
    const dbf::DbfHeader &header = file.header();
    QList<CardRecord> cards;
    cards.reserve(file.rowCount());
    cardregister::RecordDecoder decoder(header, cardregister::FileName);
    for (int row = 0; row < file.rowCount(); ++row) {
        if (!file.isDeleted(row))
            cards.append(decoder.decode(file.record(row), row + 1));
    }
    return cards;
}

std::optional<int> CardRegister::highestIndex(int32_t systemCode, int32_t cardNumber) const
{
    std::optional<int> highest;
    if (cardregister::notMadeYet(m_path))
        return highest;
    // One pass in pieces, the card number compared as stored and only its cards decoded.
    dbf::DbfFile file(m_path);
    cardregister::openChecked(file, dbf::DbfFile::Mode::Scan);
    const dbf::DbfHeader &header = file.header();
    const dbf::FieldDef *number = nullptr;
    for (const dbf::FieldDef &field : header.fields) {
        if (field.name.compare(QLatin1String("CARD_NR"), Qt::CaseInsensitive) == 0)
            number = &field;
    }
    const dbf::codec::Encoded wanted = dbf::codec::encodeInteger(cardNumber, *number);
    if (!wanted.error.isEmpty())
        return highest; // no card can carry it
    cardregister::RecordDecoder decoder(header, cardregister::FileName);
    constexpr int kRowsAtOnce = 4096;
    QByteArray rows;
    for (int first = 0; first < file.rowCount(); first += kRowsAtOnce) {
        const int count = file.readRows(first, kRowsAtOnce, rows);
        for (int i = 0; i < count; ++i) {
            const char *record = rows.constData() + qsizetype(i) * header.recordLength;
            if (*record == '*' ||
                memcmp(record + number->offset, wanted.bytes.constData(), size_t(number->length)) != 0)
                continue;
            const CardRecord card = decoder.decode(record, first + i + 1);
            if (card.kind != CardKind::ReaderCard && card.systemCode == systemCode)
                highest = std::max(highest.value_or(card.index), card.index);
        }
    }
    return highest;
}
