/*
 * Binds a check box to a field through a FieldLink. The link calls showRecord to display the
 * field, and a click writes the new tick back through the link.
 */
#include "platform/dbcontrols/DBCheckBox.h"

#include "platform/ui/HandlerGuard.h"

DBCheckBox::DBCheckBox(DataSource &source, const QString &fieldName, const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent), m_link(new FieldLink(source, fieldName, this))
{
    connect(this, &QCheckBox::clicked, this, guarded([this] { onClicked(); }));
    m_link->setShowFunction([this] { showRecord(); });
}

void DBCheckBox::nextCheckState()
{
    // Skipping the base toggle keeps a read-only box's tick unchanged when it is clicked.
    if (!m_readOnly)
        QCheckBox::nextCheckState();
}

void DBCheckBox::showRecord()
{
    setChecked(m_link->readBoolean());
}

void DBCheckBox::onClicked()
{
    if (m_readOnly)
        return;
    const bool ticked = isChecked();
    m_link->writeFromControl([ticked](Field field) { field.setAsBoolean(ticked); });
}
