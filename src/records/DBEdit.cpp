/*
 * A line edit bound to one field of a data source: it shows the field's text for each record shown
 * and writes typed text back into that field.
 */
#include "records/DBEdit.h"

#include "app/HandlerGuard.h"

DBEdit::DBEdit(DataSource &source, const QString &fieldName, QWidget *parent)
    : QLineEdit(parent), m_link(new FieldLink(source, fieldName, this))
{
    connect(this, &QLineEdit::textChanged, this, guarded([this] { onTextChanged(); }));
    // A field length of zero or less leaves the edit's default maximum length as it is.
    if (const int length = m_link->fieldLength(); length > 0)
        setMaxLength(length);
    m_link->setShowFunction([this] { showRecord(); });
}

void DBEdit::showRecord()
{
    const QString value = m_link->readText();
    if (text() != value)
        setText(value);
}

void DBEdit::onTextChanged()
{
    // Text set while the link reports it is showing a record is not written back; Change is
    // emitted in both cases.
    if (!m_link->showingRecord()) {
        const QString typed = text();
        m_link->writeFromControl([&typed](Field field) { field.setAsString(typed); });
    }
    emit Change();
}
