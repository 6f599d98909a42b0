#include "register/CardRegister.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/DbfFile.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbase/HeaderOnlyAppend.h"
#include "platform/dbase/TableCreator.h"
#include "register/CardRegisterTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

CardRegister::CardRegister(QString workingDirectory)
    : m_path(QDir(workingDirectory).filePath(cardregister::FileName))
{}

QString CardRegister::filePath() const
{
    return m_path;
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

void CardRegister::append(const CardRecord &card)
{
    if (!QFileInfo::exists(m_path))
        create();
    dbf::appendReadingHeaderOnly(
        m_path,
        [&](const dbf::DbfHeader &header) {
            cardregister::requireRegisterFields(header, cardregister::FileName);
            return cardregister::encodeRecord(card, header);
        },
        m_writer ? *m_writer : dbf::FileWriter::standard());
}

QList<CardRecord> CardRegister::readAll() const
{
    if (!QFileInfo::exists(m_path))
        return {};
    dbf::DbfFile file(m_path);
    file.open(dbf::DbfFile::Mode::ReadOnly);
    for (const dbf::Finding &finding : file.findings()) {
        if (finding.level == dbf::Finding::Level::Error)
            throw PlatformError(
                QStringLiteral("%1 is damaged: %2.").arg(cardregister::FileName, finding.text));
    }
    const dbf::DbfHeader &header = file.header();
    cardregister::requireRegisterFields(header, cardregister::FileName);
    QList<CardRecord> cards;
    cards.reserve(file.rowCount());
    cardregister::RecordDecoder decoder(header, cardregister::FileName);
    for (int row = 0; row < file.rowCount(); ++row) {
        if (!file.isDeleted(row))
            cards.append(decoder.decode(file.record(row), row + 1));
    }
    return cards;
}
