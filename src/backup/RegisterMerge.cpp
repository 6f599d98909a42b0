#include "backup/RegisterMerge.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/DbfFile.h"
#include "platform/files/SafeFile.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace backup {

namespace {

constexpr int PieceRows = 4096;

// Two independent 64-bit hashes of an identity: two different cards share both with a chance of
// about one in 10^30 for registers of a million cards, and only they are kept in memory.
using IdentityKey = std::pair<size_t, size_t>;

struct Register {
    explicit Register(const QString &path) : file(path) { file.open(dbf::DbfFile::Mode::Scan); }
    dbf::DbfFile file;
    const dbf::DbfHeader &header() const { return file.header(); }
};

QList<const dbf::FieldDef *> identityOf(const dbf::DbfHeader &header, const QStringList &names)
{
    QList<const dbf::FieldDef *> fields;
    for (const QString &name : names)
        for (const dbf::FieldDef &field : header.fields)
            if (field.name.compare(name, Qt::CaseInsensitive) == 0)
                fields.append(&field);
    return fields;
}

// The identifying fields' bytes without their padding, one after another with a separator.
IdentityKey keyOf(const char *record, const QList<const dbf::FieldDef *> &fields)
{
    char bytes[1024];
    size_t used = 0;
    for (const dbf::FieldDef *field : fields) {
        const char *start = record + field->offset;
        const char *end = start + std::min(field->length, 250);
        while (start < end && (*start == ' ' || *start == '\0'))
            ++start;
        while (end > start && (end[-1] == ' ' || end[-1] == '\0'))
            --end;
        if (used + size_t(end - start) + 1 > sizeof bytes)
            break;
        std::copy(start, end, bytes + used);
        used += size_t(end - start);
        bytes[used++] = '\x1F';
    }
    return {qHashBits(bytes, used, 0x9E3779B9u), qHashBits(bytes, used, 0x85EBCA6Bu)};
}

// For each field of the layout written, the field of a source by the same name (or none).
QList<const dbf::FieldDef *> sourceFields(const dbf::DbfHeader &layout, const dbf::DbfHeader &source)
{
    QList<const dbf::FieldDef *> fields;
    for (const dbf::FieldDef &field : layout.fields) {
        const dbf::FieldDef *found = nullptr;
        for (const dbf::FieldDef &other : source.fields)
            if (other.name.compare(field.name, Qt::CaseInsensitive) == 0)
                found = &other;
        fields.append(found);
    }
    return fields;
}

bool sameLayout(const dbf::DbfHeader &a, const dbf::DbfHeader &b)
{
    if (a.recordLength != b.recordLength || a.fields.size() != b.fields.size())
        return false;
    for (qsizetype i = 0; i < a.fields.size(); ++i)
        if (a.fields[i].name != b.fields[i].name || a.fields[i].type != b.fields[i].type ||
            a.fields[i].length != b.fields[i].length || a.fields[i].offset != b.fields[i].offset)
            return false;
    return true;
}

// A record of source in the layout written: fields copied by name, cut or padded with blanks.
void convert(const char *record, const dbf::DbfHeader &layout, const QList<const dbf::FieldDef *> &from,
             QByteArray &into)
{
    const qsizetype start = into.size();
    into.append(layout.recordLength, ' ');
    char *out = into.data() + start;
    out[0] = record[0];
    for (qsizetype i = 0; i < layout.fields.size(); ++i) {
        const dbf::FieldDef &field = layout.fields[i];
        if (const dbf::FieldDef *source = from[i]) {
            const int length = std::min(field.length, source->length);
            std::copy_n(record + source->offset, length, out + field.offset);
        }
    }
}

QByteArray rawHeader(const QString &path, int length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.read(length);
    if (bytes.size() != length)
        throw PlatformError(QStringLiteral("Cannot read %1: it was cut short").arg(path));
    return bytes;
}

// Passes every row of a register through visit(row, record) in pieces.
template<typename Visit> void eachRow(Register &reg, Visit visit)
{
    QByteArray piece;
    const int length = reg.header().recordLength;
    for (int first = 0; first < reg.file.rowCount(); first += PieceRows) {
        const int count = reg.file.readRows(first, PieceRows, piece);
        for (int i = 0; i < count; ++i)
            visit(first + i, piece.constData() + qsizetype(i) * length);
    }
}

// The rows of a register taken in order (all of them, or those listed), read in pieces, each
// written in the layout of the merged register.
class RowStream {
public:
    RowStream(Register &reg, const std::vector<int> *only, const dbf::DbfHeader &layout)
        : m_reg(reg), m_only(only), m_layout(layout), m_same(sameLayout(reg.header(), layout)),
          m_from(sourceFields(layout, reg.header())), m_date(fieldNamed(reg.header(), "DATE")),
          m_clock(fieldNamed(reg.header(), "CLOCK"))
    {}

    // Moves to the next row taken; false after the last.
    bool advance()
    {
        if (m_only) {
            if (m_next >= m_only->size())
                return false;
            m_row = (*m_only)[m_next++];
        } else {
            ++m_row;
        }
        if (m_row >= m_reg.file.rowCount())
            return false;
        if (m_row < m_first || m_row >= m_first + m_count) {
            m_first = m_row - m_row % PieceRows;
            m_count = m_reg.file.readRows(m_first, PieceRows, m_piece);
            if (m_row >= m_first + m_count)
                return false;
        }
        return true;
    }

    // The row's DATE and CLOCK as stored ("20261213" + "14:05:09"), which sort as the times do.
    QByteArray time() const
    {
        QByteArray stamp;
        for (const dbf::FieldDef *field : {m_date, m_clock})
            if (field)
                stamp.append(record() + field->offset, field->length);
        return stamp;
    }

    void appendTo(QByteArray &into) const
    {
        if (m_same)
            into.append(record(), m_reg.header().recordLength);
        else
            convert(record(), m_layout, m_from, into);
    }

private:
    const char *record() const
    {
        return m_piece.constData() + qsizetype(m_row - m_first) * m_reg.header().recordLength;
    }

    static const dbf::FieldDef *fieldNamed(const dbf::DbfHeader &header, const char *name)
    {
        for (const dbf::FieldDef &field : header.fields)
            if (field.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return &field;
        return nullptr;
    }

    Register &m_reg;
    const std::vector<int> *m_only;
    const dbf::DbfHeader &m_layout;
    bool m_same;
    QList<const dbf::FieldDef *> m_from;
    const dbf::FieldDef *m_date;
    const dbf::FieldDef *m_clock;
    size_t m_next = 0;
    int m_row = -1;
    int m_first = 0;
    int m_count = 0;
    QByteArray m_piece;
};

} // namespace

const QStringList &registerIdentityFields()
{
    static const QStringList names = {QStringLiteral("DATE"),    QStringLiteral("CLOCK"),
                                      QStringLiteral("KIND"),    QStringLiteral("SYS_CODE"),
                                      QStringLiteral("CARD_NR"), QStringLiteral("CARD_INDEX"),
                                      QStringLiteral("ID_CZYT")};
    return names;
}

qint64 mergeRegisters(const QString &archivedPath, const QString &currentPath, files::SafeFile &out)
{
    Register archived(archivedPath);
    Register current(currentPath);
    // Identity: the identifying fields both have.
    QStringList common;
    for (const QString &name : registerIdentityFields())
        if (!identityOf(archived.header(), {name}).isEmpty() &&
            !identityOf(current.header(), {name}).isEmpty())
            common.append(name);

    // Memory holds at most two sorted lists of keys, 16 bytes a card (3.2 MB for 200,000 cards);
    // the rows are read again rather than kept.
    qint64 kept = current.file.rowCount();
    std::vector<int> onlyArchived; // rows of the archive's register that the current one lacks
    if (!common.isEmpty()) {
        const auto archivedIdentity = identityOf(archived.header(), common);
        const auto currentIdentity = identityOf(current.header(), common);
        std::vector<IdentityKey> archivedSorted;
        archivedSorted.reserve(size_t(archived.file.rowCount()));
        eachRow(archived,
                [&](int, const char *record) { archivedSorted.push_back(keyOf(record, archivedIdentity)); });
        std::sort(archivedSorted.begin(), archivedSorted.end());
        std::vector<IdentityKey> currentSorted;
        currentSorted.reserve(size_t(current.file.rowCount()));
        kept = 0;
        eachRow(current, [&](int, const char *record) {
            currentSorted.push_back(keyOf(record, currentIdentity));
            kept += std::binary_search(archivedSorted.begin(), archivedSorted.end(), currentSorted.back())
                        ? 0
                        : 1;
        });
        archivedSorted = {};
        std::sort(currentSorted.begin(), currentSorted.end());
        eachRow(archived, [&](int row, const char *record) {
            if (!std::binary_search(currentSorted.begin(), currentSorted.end(),
                                    keyOf(record, archivedIdentity)))
                onlyArchived.push_back(row);
        });
    }

    const bool archivedIsNewer = archived.header().fields.size() > current.header().fields.size();
    Register &layoutSource = archivedIsNewer ? archived : current;
    const dbf::DbfHeader &layout = layoutSource.header();
    QByteArray header = rawHeader(layoutSource.file.path(), layout.headerLength);
    const quint32 count = quint32(current.file.rowCount()) + quint32(onlyArchived.size());
    const QDate today = QDate::currentDate();
    header[1] = char(today.year() - 1900);
    header[2] = char(today.month());
    header[3] = char(today.day());
    for (int i = 0; i < 4; ++i)
        header[4 + i] = char((count >> (8 * i)) & 0xFF);
    out.write(header);

    // Both registers' records in the order of their time (DATE, then CLOCK), the current register's
    // first at the same time: every reader takes the last record of a card code as its latest word,
    // so an old record of the archive must not end up after a newer one of the current register.
    RowStream fromCurrent(current, nullptr, layout);
    RowStream fromArchive(archived, &onlyArchived, layout);
    bool currentLeft = fromCurrent.advance();
    bool archiveLeft = fromArchive.advance();
    QByteArray converted;
    while (currentLeft || archiveLeft) {
        const bool takeCurrent = currentLeft && (!archiveLeft || fromCurrent.time() <= fromArchive.time());
        RowStream &taken = takeCurrent ? fromCurrent : fromArchive;
        taken.appendTo(converted);
        (takeCurrent ? currentLeft : archiveLeft) = taken.advance();
        if (converted.size() >= qsizetype(PieceRows) * layout.recordLength) {
            out.write(converted);
            converted.clear();
        }
    }
    out.write(converted);
    out.write(QByteArrayView("\x1A", 1));
    return kept;
}

} // namespace backup
