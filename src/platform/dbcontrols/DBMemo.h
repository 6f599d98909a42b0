#pragma once

#include "platform/dbcontrols/FieldLink.h"

#include <QPlainTextEdit>

class DataSource;

// A multi-line note bound to a memo field of the current record. The operator's changes are written
// into the record at once (putting it into edit state) and reach the file when the record is stored.
// Lines are kept in the file with CR LF ends, as the memo files have always held them.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    DBMemo(DataSource &source, const QString &fieldName, QWidget *parent = nullptr);

    FieldLink &link() { return *m_link; }

private:
    void showRecord();
    void onTextChanged();

    FieldLink *m_link;
};
