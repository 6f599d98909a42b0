/*
 * A combo box whose items are the key field of a list data source and whose chosen item stands for
 * the value of one field of a data source. showRecord selects the item whose text equals the
 * field's text, and activating an item writes its key into the field. Apart from the display,
 * applyRule moves the list table's cursor to the row whose key equals the data field's value
 * whenever that value changes. When m_readOnly is set, the popup, keys and wheel are blocked
 * without disabling the widget.
 */
#include "records/DBLookupComboBox.h"

#include "app/HandlerGuard.h"
#include "records/DataSource.h"
#include "records/FieldLink.h"
#include "records/Table.h"
#include "records/TableModel.h"

#include <QKeyEvent>
#include <QWheelEvent>

DBLookupComboBox::DBLookupComboBox(DataSource &source, const QString &fieldName, DataSource &listSource,
                                   const QString &keyField, QWidget *parent)
    : QComboBox(parent), m_link(new FieldLink(source, fieldName, this)), m_listSource(listSource),
      m_keyField(keyField), m_listModel(new TableModel(listSource, {keyField}, this))
{
    setModel(m_listModel);
    setMaxVisibleItems(20);

    connect(&listSource, &DataSource::structureChanged, this, [this] {
        m_listModel->followStructure();
        showRecord();
    });
    connect(&listSource, &DataSource::recordChanged, this, [this] {
        m_listModel->followRecord();
        showRecord();
    });
    connect(this, &QComboBox::activated, this, guarded([this](int row) { onActivated(row); }));
    // The rule follows the data table itself, not the display: it runs at every record of a walk
    // even while the page's controls wait for the end of a display batch.
    connect(&source.table(), &Table::dataChanged, this, guarded([this] { applyRule(); }));
    m_link->setShowFunction([this] { showRecord(); });
    // Running once here puts the list table on the current record's key from the start.
    applyRule();
}

void DBLookupComboBox::applyRule()
{
    Table &data = m_link->table();
    if (!data.isOpen())
        return;
    // An empty table counts as an empty value, so the next non-empty value is treated as a change.
    const QString value = data.isEmpty() ? QString() : m_link->field().asString();
    // m_lastValue keeps locate from running again at every dataChanged while the value stays the
    // same.
    if (m_lastValue == value)
        return;
    m_lastValue = value;
    if (!value.isEmpty() && m_listSource.table().isOpen())
        m_listSource.table().locate(m_keyField, value, Qt::CaseSensitive);
}

void DBLookupComboBox::showRecord()
{
    // While the link is writing the control's own choice, the selection is left as it is.
    if (m_link->writing())
        return;
    const QString value = m_link->readText();
    int found = -1;
    if (!value.isEmpty()) {
        const int rows = m_listModel->rowCount();
        for (int row = 0; row < rows; ++row) {
            if (m_listModel->text(row, 0) == value) {
                found = row;
                break;
            }
        }
    }
    // When nothing matches, or the value is empty, found stays -1 and the box shows no item.
    if (currentIndex() != found)
        setCurrentIndex(found);
}

void DBLookupComboBox::onActivated(int row)
{
    if (m_readOnly || row < 0)
        return;
    const QString key = m_listModel->text(row, 0);
    m_link->writeFromControl([&key](Field field) { field.setAsString(key); });
    showRecord();
}

void DBLookupComboBox::showPopup()
{
    if (!m_readOnly)
        QComboBox::showPopup();
}

void DBLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_readOnly) {
        // The ignored event goes on to the parent widget instead of changing the selection.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
