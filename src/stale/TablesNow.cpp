/*
 * Builds a RightsOverview from three dBASE tables in one folder, each opened read-only through
 * ReadOnlyTable. The groups table is read first, with its name and one flag field per reader. Then
 * come the users with number, surname, name and group, and then the reader names; assignUsers runs
 * once all three are in. ReadOnlyTable turns error-level damage findings and any absent field into
 * PlatformError, so these faults end the read with an exception rather than a partial overview.
 */
#include "stale/TablesNow.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/DbfFile.h"
#include "platform/dbase/FieldCodec.h"

#include <QDir>
#include <memory>

namespace stale {

namespace {

std::unique_ptr<dbf::DbfFile> openedForReading(const QString &path)
{
    auto file = std::make_unique<dbf::DbfFile>(path);
    file->open(dbf::DbfFile::Mode::ReadOnly);
    return file;
}

// One table opened for reading, its live records and its fields by name.
class ReadOnlyTable {
public:
    // m_codePage is read from m_file's header. This works only because m_file is declared first
    // and so is built first.
    explicit ReadOnlyTable(const QString &path)
        : m_file(openedForReading(path)), m_codePage(m_file->header().codePage())
    {
        // Findings below error level are let through; the first error aborts the read with the
        // file name and the finding's text.
        for (const dbf::Finding &finding : m_file->findings()) {
            if (finding.level == dbf::Finding::Level::Error)
                throw PlatformError(
                    QStringLiteral("%1 is damaged: %2.").arg(m_file->fileName(), finding.text));
        }
    }

    // Names match regardless of case and the first match wins. The reference points into the
    // file's header, so it stays valid only while the table lives.
    const dbf::FieldDef &field(const QString &name) const
    {
        for (const dbf::FieldDef &field : m_file->header().fields) {
            if (field.name.compare(name, Qt::CaseInsensitive) == 0)
                return field;
        }
        throw PlatformError(QStringLiteral("%1 has no field %2.").arg(m_file->fileName(), name));
    }

    // Rows marked deleted are skipped. Each live row hands over its raw record bytes, which the
    // field offsets index.
    template<typename Each> void forEachLive(Each each) const
    {
        for (int row = 0; row < m_file->rowCount(); ++row) {
            if (!m_file->isDeleted(row))
                each(m_file->record(row));
        }
    }

    QString text(const char *record, const dbf::FieldDef &field) const
    {
        return dbf::codec::decodeCharacter(QByteArrayView(record + field.offset, field.length), m_codePage);
    }
    // A field that is not a whole number is parsed as trimmed decimal text; an unparseable field
    // gives 0.
    static qint64 number(const char *record, const dbf::FieldDef &field)
    {
        const QByteArrayView raw(record + field.offset, field.length);
        if (const std::optional<qint64> whole = dbf::codec::decodeWholeNumber(raw))
            return *whole;
        return qint64(
            dbf::codec::parseDecimal(QString::fromLatin1(dbf::codec::trimmedAscii(raw))).value_or(0));
    }
    // An undecodable logical value counts as false, so a garbled right grants nothing.
    static bool flag(const char *record, const dbf::FieldDef &field)
    {
        return dbf::codec::decodeLogical(QByteArrayView(record + field.offset, field.length)).value_or(false);
    }

private:
    std::unique_ptr<dbf::DbfFile> m_file;
    dbf::CodePage m_codePage;
};

} // namespace

RightsOverview readTablesNow(const QString &dir)
{
    const QDir folder(dir);
    RightsOverview now;

    const ReadOnlyTable groups(folder.filePath(QStringLiteral("grupa.dbf")));
    const dbf::FieldDef &groupName = groups.field(QStringLiteral("NAME"));
    std::vector<const dbf::FieldDef *> rights;
    // rights[r] holds field P(r+1), so granted[r] is the right to reader r+1. Any missing Pn field
    // stops the read.
    for (int reader = 1; reader <= RightsOverview::ReaderCount; ++reader)
        rights.push_back(&groups.field(QStringLiteral("P%1").arg(reader)));
    groups.forEachLive([&](const char *record) {
        RightsOverview::Rights granted;
        for (size_t r = 0; r < rights.size(); ++r)
            granted[r] = ReadOnlyTable::flag(record, *rights[r]);
        now.addGroup(groups.text(record, groupName), granted);
    });

    const ReadOnlyTable users(folder.filePath(QStringLiteral("osoby.dbf")));
    const dbf::FieldDef &number = users.field(QStringLiteral("NUMBER"));
    const dbf::FieldDef &surname = users.field(QStringLiteral("SURNAME"));
    const dbf::FieldDef &name = users.field(QStringLiteral("NAME"));
    const dbf::FieldDef &group = users.field(QStringLiteral("GROUP"));
    users.forEachLive([&](const char *record) {
        now.addUser(ReadOnlyTable::number(record, number), users.text(record, surname),
                    users.text(record, name), users.text(record, group));
    });

    const ReadOnlyTable readers(folder.filePath(QStringLiteral("sprzet.dbf")));
    const dbf::FieldDef &readerNumber = readers.field(QStringLiteral("ID_CZYT"));
    const dbf::FieldDef &readerName = readers.field(QStringLiteral("NAME"));
    readers.forEachLive([&](const char *record) {
        const qint64 reader = ReadOnlyTable::number(record, readerNumber);
        // Reader numbers outside 1..ReaderCount are ignored. This includes 0, which number()
        // yields for unparseable text.
        if (reader >= 1 && reader <= RightsOverview::ReaderCount)
            now.setReaderName(int(reader), readers.text(record, readerName));
    });

    now.assignUsers();
    return now;
}

} // namespace stale
