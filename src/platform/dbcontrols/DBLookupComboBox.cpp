/*
 * A lookup combo whose list model shows the key field of every list-table record. showRecord
 * selects the row of the bound field's key, and a pick writes that row's key into the field.
 * applyRule runs on every dataChanged of the data table and moves the list table to the first
 * record with the field's value. firstRowWithKey answers from a hash of first rows while the list
 * table is browsing. Structure and state changes of the list table clear that hash.
 */
#include "platform/dbcontrols/DBLookupComboBox.h"

#include "platform/base/PlatformError.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/AccessibleControls.h"
#include "platform/dbcontrols/DataSource.h"
#include "platform/dbcontrols/FieldLink.h"
#include "platform/dbcontrols/TableModel.h"
#include "platform/ui/HandlerGuard.h"

#include <QKeyEvent>
#include <QWheelEvent>

DBLookupComboBox::DBLookupComboBox(DataSource &source, const QString &fieldName, DataSource &listSource,
                                   const QString &keyField, QWidget *parent)
    : QComboBox(parent), m_link(new FieldLink(source, fieldName, this)), m_listSource(listSource),
      m_keyField(keyField), m_listModel(new TableModel(listSource, {keyField}, this))
{
    nameByLabel(this);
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
    // Straight from the list table, not its display: a batch must not leave the index stale.
    connect(&listSource.table(), &Table::structureChanged, this, &DBLookupComboBox::forgetKeys);
    // An edit or insert of a list record may change keys, so a state change also clears the index.
    connect(&listSource.table(), &Table::stateChanged, this, &DBLookupComboBox::forgetKeys);
    connect(this, &QComboBox::activated, this, guarded([this](int row) { onActivated(row); }));
    // The rule follows the data table itself, not the display: it runs at every record of a walk
    // even while the page's controls wait for the end of a display batch.
    connect(&source.table(), &Table::dataChanged, this, guarded([this] { applyRule(); }));
    m_link->setShowFunction([this] { showRecord(); });
    // This first call always acts, because an empty m_lastValue equals no string.
    applyRule();
}

void DBLookupComboBox::applyRule()
{
    Table &data = m_link->table();
    if (!data.isOpen()) {
        m_lastValue.reset(); // reopened, the table's first record is a new one to follow
        return;
    }
    // An empty data table reads as an empty value. It becomes the last value but moves nothing.
    const QString value = data.isEmpty() ? QString() : m_link->field().asString();
    if (m_lastValue == value)
        return;
    m_lastValue = value;
    // A value met while the list table is closed is still recorded, so the same value later does
    // not move the list.
    if (!value.isEmpty() && m_listSource.table().isOpen())
        locateKey(value);
}

void DBLookupComboBox::locateKey(const QString &key)
{
    Table &list = m_listSource.table();
    if (list.state() != Table::State::Browse) { // the record being edited may carry a new key
        list.locate(m_keyField, key, Qt::CaseSensitive);
        return;
    }
    const int row = firstRowWithKey(key);
    // setRecNo is skipped when the list table is already on that record.
    if (row >= 0 && list.recNo() != row + 1)
        list.setRecNo(row + 1);
}

int DBLookupComboBox::firstRowWithKey(const QString &key)
{
    Table &list = m_listSource.table();
    if (!list.isOpen())
        return -1;
    const int position = list.fieldPosition(m_keyField);
    // A missing key field gives position 0, so no records are scanned and the result is -1.
    const int count = position > 0 ? list.recordCount() : 0;
    // While a list record is edited or inserted, live values are scanned and the hash is left
    // alone.
    if (list.state() != Table::State::Browse) {
        for (int recNo = 1; recNo <= count; ++recNo)
            if (list.valueAt(recNo, position).toString() == key)
                return recNo - 1;
        return -1;
    }
    if (!m_keysValid) {
        m_firstRowOfKey.clear();
        // Walking backwards lets earlier rows overwrite later ones. With key "A" at records 2 and
        // 5, row 4 is inserted, then row 1, and the hash keeps 1.
        for (int recNo = count; recNo >= 1; --recNo)
            m_firstRowOfKey.insert(list.valueAt(recNo, position).toString(), recNo - 1);
        m_keysValid = true;
    }
    return m_firstRowOfKey.value(key, -1);
}

void DBLookupComboBox::showRecord()
{
    // During the box's own write, onActivated re-shows the record afterwards.
    if (m_link->writing())
        return;
    const QString value = m_link->readText();
    int found = -1;
    try {
        found = value.isEmpty() ? -1 : firstRowWithKey(value);
    } catch (const PlatformError &) { // a list record that cannot be read matches nothing
        // The index is rebuilt at the next lookup.
        m_keysValid = false;
    }
    // The list table may hold more records than the model has followed yet, so the model catches
    // up before the row is selected.
    if (found >= m_listModel->rowCount())
        m_listModel->followStructure();
    // A found value of -1 leaves no entry selected.
    if (currentIndex() != found)
        setCurrentIndex(found);
}

void DBLookupComboBox::onActivated(int row)
{
    if (m_readOnly || row < 0)
        return;
    const QString key = m_listModel->text(row, 0);
    m_link->writeFromControl([&key](Field field) { field.setAsString(key); });
    // The show that the write would have caused was suppressed by the link, so it is done here.
    // When the write throws, the link has already re-shown the record.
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
        // Unlike the plain combo box, a read-only lookup box passes on every key.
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
