#pragma once

#include "platform/dbcontrols/FieldLink.h"

#include <QComboBox>

class DataSource;

// A drop-down box with an editable text, bound to a field of the current record. Typing puts the
// record into edit state; the typed text is written into the field when the operator leaves the box
// or presses Enter, a value picked from the list at once. A text the field refuses (not a whole
// number for a numeric field) raises the table layer's error and the box shows the stored value again.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    DBComboBox(DataSource &source, const QString &fieldName, const QStringList &items,
               QWidget *parent = nullptr);

    FieldLink &link() { return *m_link; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Writes a typed text that has not reached the field yet.
    void writeTypedText();

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void showRecord();
    void onTextEdited();
    void onActivated(int index);

    FieldLink *m_link;
    bool m_readOnly = false;
    bool m_typed = false;
};
