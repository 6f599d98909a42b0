/*
 * Wraps a table file and its memo file. Opening reads the header, then rebuilds the code page, the
 * case-free index of field names and the memo file from it. value() decodes one field of a raw
 * record, either a stored row or an edit buffer, and follows memo pointers into the memo file,
 * keeping decoded memo texts by block. store() and appendRecords() write memos before the records
 * that point at them, and appendRecords stages all records before the count, so a failure can put
 * both files back. Field errors are thrown as PlatformError naming the file and the field.
 */
#include "platform/dbase/TableStore.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/FieldCodec.h"

#include <QDateTime>
#include <optional>

namespace dbf {

TableStore::TableStore(const QString &path) : m_file(path), m_codePage(CodePage::windows1250()) {}

TableStore::~TableStore() = default;

void TableStore::open(DbfFile::Mode mode, MemoPolicy policy)
{
    // Closing first drops any previous file and memo. When rebuild throws, the store is closed
    // again, so it is never left open with a stale field index or memo file.
    close();
    m_mode = mode;
    m_policy = policy;
    m_file.open(mode);
    try {
        rebuild();
    } catch (...) {
        close();
        throw;
    }
}

void TableStore::reload()
{
    m_file.reload();
    rebuild();
}

bool TableStore::reloadIfChanged()
{
    // A table without a memo file is judged by the table file alone.
    if (m_file.unchangedSinceRead() && (!m_memo || m_memo->unchangedSinceRead()))
        return false;
    reload();
    return true;
}

void TableStore::rebuild()
{
    m_codePage = header().codePage();
    m_positions.clear();
    // Positions are 1-based, so fieldPosition can return 0 for an unknown name.
    for (int i = 0; i < fieldCount(); ++i)
        m_positions.insert(header().fields[i].name.toUpper(), i + 1);
    m_memoCache.clear();
    // The memo file is opened writable whenever the table is, Append included.
    openMemo(m_mode == DbfFile::Mode::ReadWrite || m_mode == DbfFile::Mode::Append, m_policy);
}

void TableStore::openMemo(bool writable, MemoPolicy policy)
{
    m_memo.reset();
    m_memoProblem.clear();
    bool hasMemoFields = false;
    for (const FieldDef &field : header().fields)
        hasMemoFields = hasMemoFields || field.type == FieldType::Memo || field.type == FieldType::General;
    MemoKind kind = header().memoKind();
    // A memo file is looked for only when the header names a memo kind or a field is Memo or
    // General; otherwise m_memo stays empty with no problem recorded.
    if (kind == MemoKind::None && !hasMemoFields)
        return;
    const QString memoPath = MemoFile::pathFor(m_file.path());
    if (header().version == 0x84)
        kind = MemoFile::kindOf(memoPath);
    else if (kind == MemoKind::None)
        kind = header().isLevel7() ? MemoKind::Dbase4 : MemoKind::Dbase3;
    auto memo = std::make_unique<MemoFile>(memoPath, kind);
    try {
        memo->open(writable);
    } catch (const PlatformError &error) {
        // Under Tolerate the error is kept in m_memoProblem and m_memo stays empty, so each later
        // memo read fails with that message instead of the open failing.
        if (policy == MemoPolicy::Require)
            throw PlatformError(QStringLiteral("%1 cannot be opened: %2").arg(fileName(), error.message()));
        m_memoProblem = error.message();
        return;
    }
    m_memo = std::move(memo);
}

void TableStore::close()
{
    m_memo.reset();
    m_file.close();
    m_memoCache.clear();
}

int TableStore::fieldPosition(const QString &name) const
{
    return m_positions.value(name.toUpper(), 0);
}

void TableStore::fieldError(int position, const QString &message) const
{
    QString what = message;
    // Trailing full stops are dropped so the message ends in exactly one: "bad block." on field
    // NOTE of a.dbf becomes "a.dbf, field NOTE: bad block."
    while (what.endsWith(QLatin1Char('.')))
        what.chop(1);
    throw PlatformError(QStringLiteral("%1, field %2: %3.").arg(fileName(), field(position).name, what));
}

quint32 TableStore::memoBlock(const char *record, int position) const
{
    const std::optional<quint32> block = codec::decodeMemoPointer(fieldBytes(record, field(position)));
    if (!block)
        fieldError(position,
                   QStringLiteral("the memo pointer '%1' is not a block number")
                       .arg(QString::fromLatin1(codec::trimmedAscii(fieldBytes(record, field(position))))));
    return *block;
}

QByteArray TableStore::memoBytes(quint32 block, int position) const
{
    if (!m_memo)
        fieldError(position,
                   m_memoProblem.isEmpty() ? QStringLiteral("the table has no memo file") : m_memoProblem);
    try {
        return m_memo->read(block);
    } catch (const PlatformError &error) {
        fieldError(position, error.message());
    }
}

QString TableStore::memoText(quint32 block, int position) const
{
    // The cache is keyed by block and cleared on every rebuild and close. store() puts the text of
    // each memo it writes here too, so a record just saved reads back without touching the disk.
    const auto cached = m_memoCache.constFind(block);
    if (cached != m_memoCache.constEnd())
        return *cached;
    QString text = m_codePage.decode(memoBytes(block, position));
    m_memoCache.insert(block, text);
    return text;
}

QVariant TableStore::value(const char *record, int position) const
{
    const FieldDef &def = field(position);
    const QByteArrayView raw = fieldBytes(record, def);
    switch (def.type) {
    case FieldType::Character: {
        if (codec::isBlank(raw))
            return {};
        return codec::decodeCharacter(raw, m_codePage);
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        // With no decimals a whole number is tried first and returned as qlonglong. Otherwise, or
        // when that fails, the trimmed digits are read as a double: "  12.50" gives 12.5, and
        // "abc" comes back as the string "abc".
        if (def.decimals == 0) {
            if (const std::optional<qint64> number = codec::decodeWholeNumber(raw))
                return qlonglong(*number);
        }
        const QByteArray digits = codec::trimmedAscii(raw);
        if (digits.isEmpty())
            return {};
        bool ok = false;
        const double number = digits.toDouble(&ok);
        if (ok)
            return number;
        return QString::fromLatin1(digits); // not a number: shown as stored
    }
    case FieldType::Logical: {
        const std::optional<bool> flag = codec::decodeLogical(raw);
        return flag ? QVariant(*flag) : QVariant();
    }
    case FieldType::Date: {
        const QByteArray digits = codec::trimmedAscii(raw);
        if (digits.isEmpty())
            return {};
        // A date that does not parse as yyyyMMdd is returned as its stored text rather than
        // dropped.
        const QDate date = QDate::fromString(QString::fromLatin1(digits), QStringLiteral("yyyyMMdd"));
        return date.isValid() ? QVariant(date) : QVariant(QString::fromLatin1(digits));
    }
    case FieldType::Memo: {
        const quint32 block = memoBlock(record, position);
        // Block 0 is the empty pointer, so the memo file is not touched.
        if (block == 0)
            return {};
        return memoText(block, position);
    }
    case FieldType::General: {
        const quint32 block = memoBlock(record, position);
        if (block == 0)
            return {};
        return memoBytes(block, position);
    }
    case FieldType::Integer:
    case FieldType::AutoIncrement: {
        const std::optional<qint64> number = codec::decodeBinaryInteger(raw);
        return number ? QVariant(qlonglong(*number)) : QVariant();
    }
    case FieldType::Timestamp: {
        const std::optional<double> ms = codec::decodeTimestamp(raw);
        if (!ms || !(*ms >= 0 && *ms < 4e17)) // beyond any calendar date: not a timestamp
            return {};
        // Milliseconds since the start of the Julian day count.
        const qint64 whole = static_cast<qint64>(*ms);
        // A day is 86400000 ms: whole = 2460000 x 86400000 + 3600000 gives Julian day 2460000 at
        // 01:00.
        const QDate date = QDate::fromJulianDay(whole / 86400000);
        return QDateTime(date, QTime(0, 0).addMSecs(static_cast<int>(whole % 86400000)));
    }
    }
    return {};
}

QString TableStore::memoEncodingError(const QString &text) const
{
    const QChar bad = m_codePage.firstUnencodable(text);
    if (!bad.isNull())
        return QStringLiteral("the character '%1' (U+%2) has no place in the table's code page %3")
            .arg(QString(bad))
            .arg(bad.unicode(), 4, 16, QLatin1Char('0'))
            .arg(m_codePage.name());
    if (header().memoKind() != MemoKind::Dbase4 && text.contains(QChar(0x1A)))
        return QStringLiteral("a dBASE III memo cannot hold the character U+001A");
    return {};
}

int TableStore::store(int row, QByteArray record, const QHash<int, QString> &memos, FileWriter &writer)
{
    // Memos first: each is on disk before the record that points at it.
    for (auto it = memos.constBegin(); it != memos.constEnd(); ++it) {
        const FieldDef &def = field(it.key());
        quint32 block = 0;
        // An empty text is not written; its pointer is set to block 0, which value() reads as
        // empty.
        if (!it.value().isEmpty()) {
            if (!m_memo)
                fieldError(it.key(), m_memoProblem.isEmpty() ? QStringLiteral("the table has no memo file")
                                                             : m_memoProblem);
            block = m_memo->append(*m_codePage.encode(it.value()), writer);
            m_memoCache.insert(block, it.value());
        }
        const QByteArray pointer = codec::encodeMemoPointer(block, def.length);
        memcpy(record.data() + def.offset, pointer.constData(), def.length);
    }
    // A negative row appends and returns the new row; otherwise the record overwrites that row in
    // place.
    if (row < 0)
        return m_file.appendRecord(record, writer);
    m_file.writeRecord(row, record, writer);
    return row;
}

int TableStore::appendRecords(int count, const std::function<NewRecord(int)> &make, FileWriter &writer)
{
    Q_ASSERT(count > 0);
    std::optional<MemoFile::BulkAppend> memos; // from the first memo on
    // Puts the memo file back after error, and says why when that fails too.
    const auto putBackMemos = [&](const QString &error) {
        if (!memos)
            return;
        try {
            memos->putBack(writer);
        } catch (const PlatformError &undo) {
            if (error.isEmpty())
                throw;
            throw PlatformError(QStringLiteral("%1 %2").arg(WithFullStop(error), undo.message()));
        }
    };
    // beginAppend comes before the first make() call, so every failure below can be met by
    // dropStaged.
    m_file.beginAppend(count);
    try {
        for (int i = 0; i < count; ++i) {
            const NewRecord made = make(i);
            for (auto it = made.memos.constBegin(); it != made.memos.constEnd(); ++it) {
                const FieldDef &def = field(it.key());
                quint32 block = 0;
                if (!it.value().isEmpty()) {
                    if (!m_memo)
                        fieldError(it.key(), m_memoProblem.isEmpty()
                                                 ? QStringLiteral("the table has no memo file")
                                                 : m_memoProblem);
                    const std::optional<QByteArray> bytes = m_codePage.encode(it.value());
                    if (!bytes)
                        fieldError(it.key(), memoEncodingError(it.value()));
                    // The bulk memo append starts at the first non-empty memo, so a batch without
                    // memos never touches the memo file and putBackMemos has nothing to undo.
                    if (!memos)
                        memos.emplace(*m_memo);
                    block = memos->add(*bytes, writer);
                }
                const QByteArray pointer = codec::encodeMemoPointer(block, def.length);
                memcpy(made.record.data() + def.offset, pointer.constData(), def.length);
            }
            m_file.stage(made.record, writer);
        }
        if (memos)
            memos->finish(writer);
    } catch (const PlatformError &error) {
        QString undone;
        try {
            // Records are dropped before the memos go back. If dropping fails, its message is
            // kept, the memos are still put back, and both messages are thrown together.
            m_file.dropStaged(writer);
        } catch (const PlatformError &undo) {
            undone = undo.message(); // uncounted records stay behind: the memos can still go back
        }
        putBackMemos(error.message());
        if (!undone.isEmpty())
            throw PlatformError(QStringLiteral("%1 %2").arg(WithFullStop(error.message()), undone));
        throw;
    } catch (...) {
        m_file.dropStaged(writer);
        putBackMemos(QString());
        throw;
    }
    try {
        // The records belong to the table only once the count is written. A PutBackFailed from
        // commitAppend leaves the memos in place, while any other failure puts them back.
        return m_file.commitAppend(writer);
    } catch (const PutBackFailed &) {
        throw; // the records may still be counted: their memos stay
    } catch (const PlatformError &error) {
        putBackMemos(error.message());
        throw;
    }
}

} // namespace dbf
