/*
 * A line edit that writes each text change into its field at once. It remembers in m_typedRecord
 * the record typed into, so that showRecord can keep trailing blanks the field drops on storing.
 */
#include "platform/dbcontrols/DBEdit.h"

#include "platform/dbase/FieldCodec.h"
#include "platform/dbase/Table.h"
#include "platform/ui/HandlerGuard.h"

DBEdit::DBEdit(DataSource &source, const QString &fieldName, QWidget *parent)
    : QLineEdit(parent), m_link(new FieldLink(source, fieldName, this))
{
    connect(this, &QLineEdit::textChanged, this, guarded([this] { onTextChanged(); }));
    if (const int length = m_link->fieldLength(); length > 0)
        setMaxLength(length);
    m_link->setShowFunction([this] { showRecord(); });
}

void DBEdit::showRecord()
{
    const QString value = m_link->readText();
    // For example, typing "Anna " stores "Anna". The reread value differs from the text, but
    // showsTypedText holds, so the blank stays.
    if (text() == value || showsTypedText(value))
        return;
    m_typedRecord = 0;
    setText(value);
}

bool DBEdit::showsTypedText(const QString &stored) const
{
    return m_typedRecord != 0 && m_typedRecord == m_link->table().recNo() &&
           dbf::codec::withoutTrailingBlanks(text()) == stored;
}

void DBEdit::onTextChanged()
{
    // setText in showRecord also fires textChanged; that text is not written back.
    if (!m_link->showingRecord()) {
        const QString typed = text();
        m_link->writeFromControl([&typed](Field field) { field.setAsString(typed); });
        m_typedRecord = m_link->table().recNo();
    }
    emit Change();
}
