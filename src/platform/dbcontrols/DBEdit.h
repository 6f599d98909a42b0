#pragma once

#include "platform/dbcontrols/FieldLink.h"

#include <QLineEdit>

class DataSource;

// A one-line edit bound to a field of the current record. Each change the operator makes is written
// into the record at once (putting it into edit state); the edit accepts at most as many characters
// as the field holds. Change() follows every change of the text, the operator's and the one that
// comes from showing another record (showingRecord() tells them apart).
//
// A text field is stored without its trailing blanks, so the edit keeps the operator's text, blanks
// typed at its end included, as long as the record it was typed into stays current and still holds
// that text: typing "Anna Maria" goes on after the blank although each keystroke is stored.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    DBEdit(DataSource &source, const QString &fieldName, QWidget *parent = nullptr);

    FieldLink &link() { return *m_link; }
    bool showingRecord() const { return m_link->showingRecord(); }

signals:
    void Change();

private:
    void showRecord();
    void onTextChanged();
    bool showsTypedText(const QString &stored) const;

    FieldLink *m_link;
    int m_typedRecord = 0; // the record the operator last typed into, 0 when none
};
