#pragma once

#include <QComboBox>
#include <QHash>
#include <optional>

class DataSource;
class FieldLink;
class Table;
class TableModel;

// A drop-down lookup list: it shows, for the current record of its data source, the entry of the
// list table whose key field equals the record's field, and writes the key of a chosen entry into
// that field. The list holds the key field of every record of the list table, in table order.
//
// It also keeps the list table on the record it shows (the group selector rule): whenever the data
// table's current record changes while its display is attached, or the bound field of it changes,
// the selector reads the field; a value equal to the last value it acted on changes nothing (the
// list table keeps whatever position it has meanwhile), any other value becomes the last value and,
// unless empty, moves the list table to the first record bearing it, with letter case; a value no
// record bears leaves the list table where it is.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    DBLookupComboBox(DataSource &source, const QString &fieldName, DataSource &listSource,
                     const QString &keyField, QWidget *parent = nullptr);

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The last value the selector acted on; none until it first acts.
    std::optional<QString> lastValue() const { return m_lastValue; }

    // Applies the rule to the current record now.
    void applyRule();

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void showRecord();
    void onActivated(int row);
    // Row (0-based) of the first list record bearing the key, -1 when none.
    int firstRowWithKey(const QString &key);
    void forgetKeys() { m_keysValid = false; }
    // Moves the list table to the first record bearing the key, as a locate would.
    void locateKey(const QString &key);

    FieldLink *m_link;
    DataSource &m_listSource;
    QString m_keyField;
    TableModel *m_listModel;
    std::optional<QString> m_lastValue;
    bool m_readOnly = false;
    // First row of each key in the list table. Keys change only while a list record is edited or
    // inserted, or when records come and go, and each of those forgets the index.
    QHash<QString, int> m_firstRowOfKey;
    bool m_keysValid = false;
};
