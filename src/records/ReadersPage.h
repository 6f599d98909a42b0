#pragma once

#include <QWidget>
#include <functional>

class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBGrid;
class DBMemo;
class DataSource;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Table;

// The "Readers" page: the readers at the doors with their number, name, relay time, note and option,
// the "Edit" / "Confirm" states, and the "Options" box of the reader configuration card, whose
// handlers are connected by the window that owns the card work.
class ReadersPage : public QWidget {
    Q_OBJECT
public:
    // edit2: the "Old code" edit when the window keeps it; the page makes its own when null.
    explicit ReadersPage(Table &readers, QLineEdit *edit2 = nullptr, QWidget *parent = nullptr);

    // Called by "Confirm" to renew the reader hints of the Groups page.
    void setFillReaderHints(std::function<void()> fillReaderHints);

    // Handlers
    void SpeedButton1Click(); // "Edit"
    void SpeedButton2Click(); // "Confirm"
    void Button6Click();      // "Add"
    void Button8Click();      // "Remove"
    void DBCheckBox97Click();
    void DBCheckBox98Click();

    static constexpr int ReaderCount = 96;
    static const QStringList RelayTimes; // the relay time box's list

    DataSource *DataSource2;
    DBGrid *DBGrid3;
    DBMemo *DBMemo3;           // note
    QGroupBox *GroupBox3;      // "Reader parameters  "
    DBEdit *DBEdit3;           // name
    DBComboBox *DBComboBox1;   // relay time
    DBEdit *DBEdit4;           // number
    DBCheckBox *DBCheckBox98;  // PROX, never shown
    DBCheckBox *DBCheckBox97;  // "User's ID on COM port"
    QPushButton *Button6;      // "Add"
    QPushButton *Button8;      // "Remove"
    QPushButton *SpeedButton1; // "Edit"
    QPushButton *SpeedButton2; // "Confirm"
    // "Options": the reader configuration card
    QGroupBox *GroupBox1;
    QRadioButton *RadioButton3; // "New reader"
    QRadioButton *RadioButton1; // "Existing reader"
    QRadioButton *RadioButton2; // "Change system code"
    QLabel *Label17;            // "Old code"
    QLineEdit *Edit2;
    QCheckBox *CheckBox1;  // "Clear memory of lost cards"
    QPushButton *Button12; // "Save to card"

private:
    void setParametersEditable(bool editable);

    Table &m_readers;
    std::function<void()> m_fillReaderHints;
};
