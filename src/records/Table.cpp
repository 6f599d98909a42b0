/*
 * Keeps a table's file path and a controls-disabled flag behind a private pointer; every other
 * member answers as for a closed table with no fields and no records. open, edit, insert, post,
 * deleteRecord, fieldByName and each Field setter throw PlatformError naming the file, reads
 * return zero, false, empty or null values, and navigation does nothing.
 */
#include "records/Table.h"

#include "app/PlatformError.h"

#include <QFileInfo>

// Interim body: the declarations are final, the table engine follows.
struct Table::Private {
    QString filePath;
    bool controlsDisabled = false;
    // Returned by fieldDef for every position, so Field::name and Field::type never index past
    // anything.
    dbf::FieldDef none;
};

namespace {
// Marked noreturn, so fieldByName needs no return statement after calling it.
[[noreturn]] void notReady(const QString &file)
{
    throw PlatformError(QStringLiteral("%1: table layer not ready yet").arg(file));
}
} // namespace

Table::Table(const QString &filePath, QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->filePath = filePath;
}
Table::~Table() = default;
void Table::open()
{
    notReady(d->filePath);
}
void Table::close() {}
bool Table::isOpen() const
{
    return false;
}
QString Table::filePath() const
{
    return d->filePath;
}
QString Table::tableName() const
{
    // Only the last path component, e.g. "data/osoby.dbf" gives "osoby.dbf".
    return QFileInfo(d->filePath).fileName();
}
int Table::fieldCount() const
{
    return 0;
}
const dbf::FieldDef &Table::fieldDef(int) const
{
    return d->none;
}
int Table::fieldPosition(const QString &) const
{
    return 0;
}
int Table::recordCount() const
{
    return 0;
}
int Table::recNo() const
{
    return 0;
}
void Table::first() {}
void Table::next() {}
void Table::prior() {}
void Table::last() {}
void Table::setRecNo(int) {}
bool Table::eof() const
{
    return true;
}
bool Table::bof() const
{
    return true;
}
bool Table::isEmpty() const
{
    return true;
}
Field Table::fieldByName(const QString &)
{
    notReady(d->filePath);
}
Field Table::fields(int position)
{
    // Builds the Field without checking the position; its getters read through fieldDef.
    return Field(this, position);
}
Table::State Table::state() const
{
    return State::Inactive;
}
void Table::edit()
{
    notReady(d->filePath);
}
void Table::insert()
{
    notReady(d->filePath);
}
void Table::post()
{
    notReady(d->filePath);
}
void Table::cancel() {}
void Table::deleteRecord()
{
    notReady(d->filePath);
}
void Table::refresh() {}
bool Table::locate(const QString &, const QVariant &, Qt::CaseSensitivity)
{
    return false;
}
void Table::disableControls()
{
    d->controlsDisabled = true;
}
void Table::enableControls()
{
    // Clearing the flag emits dataChanged, so listeners redraw once after a batch done with
    // controls disabled; disableControls emits nothing.
    d->controlsDisabled = false;
    emit dataChanged();
}
bool Table::controlsDisabled() const
{
    return d->controlsDisabled;
}
QVariant Table::valueAt(int, int) const
{
    return {};
}
void Table::setFileWriter(dbf::FileWriter *) {}

QString Field::name() const
{
    return m_table->fieldDef(m_position).name;
}
dbf::FieldType Field::type() const
{
    return m_table->fieldDef(m_position).type;
}
qint64 Field::asInteger() const
{
    return 0;
}
QString Field::asString() const
{
    return {};
}
bool Field::asBoolean() const
{
    return false;
}
bool Field::isNull() const
{
    return true;
}
void Field::setAsInteger(qint64)
{
    notReady(m_table->filePath());
}
void Field::setAsString(const QString &)
{
    notReady(m_table->filePath());
}
void Field::setAsBoolean(bool)
{
    notReady(m_table->filePath());
}
