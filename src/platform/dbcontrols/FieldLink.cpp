/*
 * Links one control to one field. It shows the record on each recordChanged of its source, unless
 * its own write is under way. Controls write through writeFromControl, which puts the record into
 * edit state, and read through readText or readBoolean, which turn read errors into empty values
 * and one error box per distinct message.
 */
#include "platform/dbcontrols/FieldLink.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DataSource.h"
#include "platform/ui/MessageBox.h"

FieldLink::FieldLink(DataSource &source, const QString &fieldName, QObject *parent)
    : QObject(parent), m_source(source), m_fieldName(fieldName)
{
    connect(&source, &DataSource::recordChanged, this, &FieldLink::show);
}

void FieldLink::setShowFunction(ShowFunction show)
{
    m_show = std::move(show);
    // The control shows the current record as soon as it is attached.
    this->show();
}

Table &FieldLink::table() const
{
    return m_source.table();
}

Field FieldLink::field() const
{
    // A table keeps its fields while open, so the position found once serves every later read.
    if (m_position == 0 || m_position > table().fieldCount())
        m_position = table().fieldByName(m_fieldName).position();
    return table().fields(m_position);
}

int FieldLink::fieldLength() const
{
    if (!table().isOpen())
        return 0;
    const int position = table().fieldPosition(m_fieldName);
    return position > 0 ? table().fieldDef(position).length : 0;
}

QString FieldLink::readText() const
{
    // A closed or empty table reads as empty without an error.
    if (!table().isOpen() || table().isEmpty())
        return {};
    try {
        const Field value = field();
        switch (value.type()) {
        case dbf::FieldType::Numeric:
        case dbf::FieldType::Integer:
        case dbf::FieldType::AutoIncrement:
            // Numeric fields show as integers, and a null one shows empty.
            return value.isNull() ? QString() : QString::number(value.asInteger());
        default:
            return value.asString();
        }
    } catch (const PlatformError &error) {
        reportReadError(error.message());
        return {};
    }
}

bool FieldLink::readBoolean() const
{
    if (!table().isOpen() || table().isEmpty())
        return false;
    try {
        return field().asBoolean();
    } catch (const PlatformError &error) {
        reportReadError(error.message());
        return false;
    }
}

void FieldLink::reportReadError(const QString &message) const
{
    // A field unreadable on every record reports once. A different message reports again.
    if (message == m_lastReadError)
        return;
    m_lastReadError = message;
    ShowErrorBox(message);
}

void FieldLink::writeFromControl(const std::function<void(Field)> &write)
{
    // This is set before edit(), since entering edit state may raise recordChanged, whose show
    // must be skipped.
    m_writing = true;
    try {
        m_source.edit();
        write(field());
    } catch (...) {
        // It is cleared first, or show would return at once.
        m_writing = false;
        show();
        throw;
    }
    m_writing = false;
}

void FieldLink::show()
{
    if (m_writing || !m_show)
        return;
    // While this is set, controls treat their own change signals as coming from the record.
    m_showing = true;
    m_show();
    m_showing = false;
}
