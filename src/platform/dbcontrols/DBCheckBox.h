#pragma once

#include "platform/dbcontrols/FieldLink.h"

#include <QCheckBox>

class DataSource;

// A check box bound to a logical field: ticked is true. A click on an editable box toggles the field
// (putting the record into edit state); a read-only box keeps its state.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    DBCheckBox(DataSource &source, const QString &fieldName, const QString &caption,
               QWidget *parent = nullptr);

    FieldLink &link() { return *m_link; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

protected:
    void nextCheckState() override;

private:
    void showRecord();
    void onClicked();

    FieldLink *m_link;
    bool m_readOnly = false;
};
