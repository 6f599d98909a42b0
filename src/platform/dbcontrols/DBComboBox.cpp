/*
 * An editable drop-down bound to one field through a FieldLink, which calls showRecord on every
 * record change. Typing only sets m_typed and puts the record into edit state. The trimmed text
 * reaches the field when editing finishes, while a list pick is written at once and clears m_typed
 * so it is not overwritten. A read-only box opens no list and passes on the wheel and the keys
 * that would change the entry.
 */
#include "platform/dbcontrols/DBComboBox.h"

#include "platform/dbcontrols/AccessibleControls.h"
#include "platform/ui/HandlerGuard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

DBComboBox::DBComboBox(DataSource &source, const QString &fieldName, const QStringList &items,
                       QWidget *parent)
    : QComboBox(parent), m_link(new FieldLink(source, fieldName, this))
{
    nameByLabel(this);
    setEditable(true);
    // Typed text never becomes a new list entry.
    setInsertPolicy(QComboBox::NoInsert);
    // What the operator types is what gets stored: no entry of the list completes it ("12" is not 120).
    setCompleter(nullptr);
    addItems(items);
    setMaxVisibleItems(items.size());
    // fieldLength is 0 when the table is closed or the field is missing, and then no limit is set.
    if (const int length = m_link->fieldLength(); length > 0)
        lineEdit()->setMaxLength(length);
    // QLineEdit emits textEdited only for the operator's edits, not for setEditText in showRecord.
    connect(lineEdit(), &QLineEdit::textEdited, this, guarded([this] { onTextEdited(); }));
    connect(lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { writeTypedText(); }));
    connect(this, &QComboBox::activated, this, guarded([this](int index) { onActivated(index); }));
    m_link->setShowFunction([this] { showRecord(); });
}

void DBComboBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    lineEdit()->setReadOnly(readOnly);
}

void DBComboBox::showRecord()
{
    // Showing another record drops a pending typed text, so the next editingFinished writes
    // nothing.
    m_typed = false;
    const QString value = m_link->readText();
    if (currentText() != value)
        setEditText(value);
}

void DBComboBox::onTextEdited()
{
    if (m_readOnly)
        return;
    m_typed = true;
    // The empty write still runs the link's edit() and field() lookup, so the record enters edit
    // state at the first keystroke.
    m_link->writeFromControl([](Field) {}); // edit state only; the text follows when complete
}

void DBComboBox::writeTypedText()
{
    // A second editingFinished with no typing in between writes nothing.
    if (!m_typed || m_readOnly)
        return;
    m_typed = false;
    // For example, "  12 " is stored as "12".
    const QString typed = currentText().trimmed();
    m_link->writeFromControl([&typed](Field field) { field.setAsString(typed); });
}

void DBComboBox::onActivated(int index)
{
    if (m_readOnly || index < 0)
        return;
    // This keeps a following editingFinished from writing the edit text over the picked value.
    m_typed = false;
    const QString picked = itemText(index);
    m_link->writeFromControl([&picked](Field field) { field.setAsString(picked); });
    if (currentText() != picked)
        setEditText(picked);
}

void DBComboBox::showPopup()
{
    if (!m_readOnly)
        QComboBox::showPopup();
}

void DBComboBox::keyPressEvent(QKeyEvent *event)
{
    // A read-only box lets no key pick another entry of its list.
    if (m_readOnly) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_F4:
            // Ignored keys go on to the parent widget. Other keys still reach the box, whose line
            // edit is read-only.
            event->ignore();
            return;
        default:
            break;
        }
    }
    QComboBox::keyPressEvent(event);
}

void DBComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
