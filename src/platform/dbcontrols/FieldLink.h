#pragma once

#include "platform/dbase/Field.h"

#include <QObject>
#include <QString>
#include <functional>

class DataSource;
class Table;

// The bond between one data-aware control and one field of its data source's table. The link tells
// its control to show the current record whenever it changes, and carries the control's edits into
// the field: it puts the record into edit state first and keeps the control from re-showing the
// record while its own write is under way. A field that cannot be read is shown empty and its error
// is reported once in the standard error box.
class FieldLink : public QObject {
    Q_OBJECT
public:
    using ShowFunction = std::function<void()>;

    FieldLink(DataSource &source, const QString &fieldName, QObject *parent);

    // The control's way of showing the current record; called at once and at every change.
    void setShowFunction(ShowFunction show);

    DataSource &source() const { return m_source; }
    Table &table() const;
    Field field() const; // throws PlatformError naming field and table when absent
    QString fieldName() const { return m_fieldName; }
    int fieldLength() const; // width of the field in the file, 0 when the table is closed

    // True while the control shows the record (its change events then come from the record, not
    // from the operator) or writes its own edit (it must not re-show the record meanwhile).
    bool showingRecord() const { return m_showing; }
    bool writing() const { return m_writing; }

    // Reads the field for display; an unreadable field reads as empty and its error is reported.
    QString readText() const;
    bool readBoolean() const;

    // Carries an operator's edit into the field: puts the record into edit state and runs write.
    // When write throws, the control shows the stored value again and the error goes on to the
    // handler guard.
    void writeFromControl(const std::function<void(Field)> &write);

    // Shows the current record now.
    void show();

private:
    void reportReadError(const QString &message) const;

    DataSource &m_source;
    QString m_fieldName;
    ShowFunction m_show;
    bool m_showing = false;
    bool m_writing = false;
    mutable QString m_lastReadError;
    mutable int m_position = 0;
};
