/*
 * Builds the Readers page over the readers table: a grid of names and relay times, a note, the
 * reader's parameters, the Edit / Confirm pair with Add and Remove, and an Options box. The page
 * starts confirmed, with the parameters read-only. Edit unlocks them and enables Add and Remove.
 * Confirm has the combo box write its typed text, refreshes the table, locks everything again and
 * calls the function given to setFillReaderHints, if one is set. Add gives the lowest reader
 * number from 1 to 96 that no record holds.
 */
#include "records/ReadersPage.h"

#include "platform/dbase/AppendRecord.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DBCheckBox.h"
#include "platform/dbcontrols/DBComboBox.h"
#include "platform/dbcontrols/DBEdit.h"
#include "platform/dbcontrols/DBGrid.h"
#include "platform/dbcontrols/DBMemo.h"
#include "platform/dbcontrols/DataSource.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SystemColour.h"
#include "records/PageWidgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The relay times the combo box offers, as text; Add stores 2 in TIME for a new reader.
const QStringList ReadersPage::RelayTimes = {
    QStringLiteral("1"),   QStringLiteral("2"),   QStringLiteral("3"),   QStringLiteral("4"),
    QStringLiteral("5"),   QStringLiteral("6"),   QStringLiteral("7"),   QStringLiteral("8"),
    QStringLiteral("9"),   QStringLiteral("10"),  QStringLiteral("15"),  QStringLiteral("20"),
    QStringLiteral("25"),  QStringLiteral("30"),  QStringLiteral("40"),  QStringLiteral("50"),
    QStringLiteral("60"),  QStringLiteral("70"),  QStringLiteral("80"),  QStringLiteral("90"),
    QStringLiteral("100"), QStringLiteral("120"), QStringLiteral("140"), QStringLiteral("160"),
    QStringLiteral("180"), QStringLiteral("200")};

ReadersPage::ReadersPage(Table &readers, QLineEdit *edit2, QWidget *parent)
    : QWidget(parent), m_readers(readers)
{
    setObjectName(QStringLiteral("ReadersPage"));
    setAccessibleName(QStringLiteral("Readers"));
    DataSource2 = new DataSource(readers, this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));

    DBGrid3 = placeControl(
        new DBGrid(*DataSource2, {{QStringLiteral("NAME"), 146}, {QStringLiteral("TIME"), 50}}, this),
        QStringLiteral("DBGrid3"), QStringLiteral("Readers"), QRect(4, 4, 220, 280));
    paintControl(DBGrid3, SystemColour::Silver);
    makeLabel(this, QStringLiteral("LabelReaderNote"), QStringLiteral("Note"), QRect(4, 292, 220, 16));
    DBMemo3 = placeControl(new DBMemo(*DataSource2, QStringLiteral("MIEJSCE"), this),
                           QStringLiteral("DBMemo3"), QStringLiteral("Note"), QRect(4, 308, 220, 146));

    GroupBox3 =
        placeControl(new QGroupBox(QStringLiteral("Reader parameters  "), this), QStringLiteral("GroupBox3"),
                     QStringLiteral("Reader parameters  "), QRect(232, 4, 220, 226));
    makeLabel(GroupBox3, QStringLiteral("LabelReaderNumber"), QStringLiteral("Reader's number"),
              QRect(10, 22, 200, 16));
    DBEdit4 =
        placeControl(new DBEdit(*DataSource2, QStringLiteral("ID_CZYT"), GroupBox3),
                     QStringLiteral("DBEdit4"), QStringLiteral("Reader's number"), QRect(10, 38, 60, 21));
    makeLabel(GroupBox3, QStringLiteral("LabelReaderName"), QStringLiteral("Reader's name"),
              QRect(10, 66, 200, 16));
    DBEdit3 =
        placeControl(new DBEdit(*DataSource2, QStringLiteral("NAME"), GroupBox3), QStringLiteral("DBEdit3"),
                     QStringLiteral("Reader's name"), QRect(10, 82, 200, 21));
    makeLabel(GroupBox3, QStringLiteral("LabelRelayTime"), QStringLiteral("Relay time"),
              QRect(10, 110, 200, 16));
    DBComboBox1 =
        placeControl(new DBComboBox(*DataSource2, QStringLiteral("TIME"), RelayTimes, GroupBox3),
                     QStringLiteral("DBComboBox1"), QStringLiteral("Relay time"), QRect(10, 126, 80, 22));
    // The PROX box stays bound to its field and still follows setParametersEditable while hidden.
    DBCheckBox98 =
        placeControl(new DBCheckBox(*DataSource2, QStringLiteral("PROX"),
                                    QStringLiteral("Additional informing in standard PROX "), GroupBox3),
                     QStringLiteral("DBCheckBox98"), QStringLiteral("Additional informing in standard PROX "),
                     QRect(10, 158, 200, 20));
    DBCheckBox98->hide(); // the operator never sees or changes it
    DBCheckBox97 = placeControl(new DBCheckBox(*DataSource2, QStringLiteral("EMULACJA"),
                                               QStringLiteral("User's ID on COM port"), GroupBox3),
                                QStringLiteral("DBCheckBox97"), QStringLiteral("User's ID on COM port"),
                                QRect(10, 186, 200, 20));

    SpeedButton1 =
        makeButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("Edit"), QRect(232, 240, 80, 27));
    SpeedButton2 =
        makeButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("Confirm"), QRect(318, 240, 80, 27));
    Button6 = makeButton(this, QStringLiteral("Button6"), QStringLiteral("Add"), QRect(232, 276, 80, 27));
    Button8 = makeButton(this, QStringLiteral("Button8"), QStringLiteral("Remove"), QRect(318, 276, 80, 27));
    pairEditConfirm(SpeedButton1, SpeedButton2);

    GroupBox1 = placeControl(new QGroupBox(QStringLiteral("Options"), this), QStringLiteral("GroupBox1"),
                             QStringLiteral("Options"), QRect(462, 4, 206, 226));
    RadioButton3 =
        placeControl(new QRadioButton(QStringLiteral("New reader"), GroupBox1),
                     QStringLiteral("RadioButton3"), QStringLiteral("New reader"), QRect(10, 22, 186, 20));
    RadioButton1 = placeControl(new QRadioButton(QStringLiteral("Existing reader"), GroupBox1),
                                QStringLiteral("RadioButton1"), QStringLiteral("Existing reader"),
                                QRect(10, 44, 186, 20));
    RadioButton2 = placeControl(new QRadioButton(QStringLiteral("Change system code"), GroupBox1),
                                QStringLiteral("RadioButton2"), QStringLiteral("Change system code"),
                                QRect(10, 66, 186, 20));
    RadioButton1->setChecked(true);
    Label17 =
        makeLabel(GroupBox1, QStringLiteral("Label17"), QStringLiteral("Old code"), QRect(28, 92, 70, 16));
    // An edit passed in by the caller becomes Edit2, otherwise a new one is made; either way it is
    // moved into the Options box.
    Edit2 = edit2 != nullptr ? edit2 : new QLineEdit;
    Edit2->setParent(GroupBox1);
    placeControl(Edit2, QStringLiteral("Edit2"), QStringLiteral("Old code"), QRect(100, 90, 90, 21));
    Label17->hide();
    Edit2->hide();
    CheckBox1 = placeControl(new QCheckBox(QStringLiteral("Clear memory of lost cards"), GroupBox1),
                             QStringLiteral("CheckBox1"), QStringLiteral("Clear memory of lost cards"),
                             QRect(10, 124, 190, 20));
    Button12 = makeButton(GroupBox1, QStringLiteral("Button12"), QStringLiteral("Save to card"),
                          QRect(10, 186, 120, 27));

    // The confirmed state in which the window starts.
    setParametersEditable(false);
    // The reader's number stays read-only in both states with a colour of its own, because
    // setParametersEditable leaves DBEdit4 alone.
    paintControl(DBEdit4, SystemColour::ActiveBorder);
    DBEdit4->setReadOnly(true);
    Button6->setEnabled(false);
    Button8->setEnabled(false);

    connect(SpeedButton1, &QPushButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    connect(Button6, &QPushButton::clicked, this, guarded([this] { Button6Click(); }));
    connect(Button8, &QPushButton::clicked, this, guarded([this] { Button8Click(); }));
    connect(DBCheckBox97, &QCheckBox::clicked, this, guarded([this] { DBCheckBox97Click(); }));
    connect(DBCheckBox98, &QCheckBox::clicked, this, guarded([this] { DBCheckBox98Click(); }));
}

void ReadersPage::setFillReaderHints(std::function<void()> fillReaderHints)
{
    m_fillReaderHints = std::move(fillReaderHints);
}

void ReadersPage::setParametersEditable(bool editable)
{
    // One colour is used for all the parameters, so their look always matches whether they can be
    // edited.
    const SystemColour colour = editable ? SystemColour::Window : SystemColour::InactiveBorder;
    DBEdit3->setReadOnly(!editable);
    paintControl(DBEdit3, colour);
    DBComboBox1->setReadOnly(!editable);
    paintControl(DBComboBox1, colour);
    paintControl(DBMemo3, colour);
    DBMemo3->setReadOnly(!editable);
    DBCheckBox97->setReadOnly(!editable);
    DBCheckBox98->setReadOnly(!editable);
}

void ReadersPage::SpeedButton1Click()
{
    SpeedButton1->setChecked(true);
    Button6->setEnabled(true);
    Button8->setEnabled(true);
    setParametersEditable(true);
}

void ReadersPage::SpeedButton2Click()
{
    SpeedButton2->setChecked(true);
    // This is called before refresh, so whatever the combo box writes is stored before the table
    // is reread.
    DBComboBox1->writeTypedText();
    m_readers.refresh();
    Button6->setEnabled(false);
    Button8->setEnabled(false);
    setParametersEditable(false);
    // With no function set, Confirm does nothing beyond this page.
    if (m_fillReaderHints)
        m_fillReaderHints();
}

void ReadersPage::Button6Click()
{
    // With readers 1, 2 and 4 present, locate first fails for 3, so Add gives 3; number stays 0
    // when all 96 are taken.
    int number = 0;
    {
        DetachedDisplay detached(m_readers);
        m_readers.first();
        for (int n = 1; n <= ReaderCount; ++n) {
            if (!m_readers.locate(QStringLiteral("ID_CZYT"), n)) {
                number = n;
                break;
            }
        }
    }
    if (number == 0) {
        ShowMessage(QStringLiteral("The maximum quantity of readers this 96."), QStringLiteral("Error"));
        return;
    }
    // The new record gets the free number, relay time 2 and the name Reader n, with both boxes and
    // both fields PROX and EMULACJA cleared.
    appendRecord(m_readers, [&] {
        m_readers.fieldByName(QStringLiteral("ID_CZYT")).setAsInteger(number);
        m_readers.fieldByName(QStringLiteral("TIME")).setAsInteger(2);
        m_readers.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Reader %1").arg(number));
        DBCheckBox97->setChecked(false);
        DBCheckBox98->setChecked(false);
        m_readers.fieldByName(QStringLiteral("PROX")).setAsBoolean(false);
        m_readers.fieldByName(QStringLiteral("EMULACJA")).setAsBoolean(false);
    });
}

void ReadersPage::Button8Click()
{
    // At end of file nothing is deleted; the table is refreshed in either case.
    if (!m_readers.eof())
        m_readers.deleteRecord();
    m_readers.refresh();
}

void ReadersPage::DBCheckBox97Click()
{
    [[maybe_unused]] const bool ticked = DBCheckBox97->isChecked();
}

void ReadersPage::DBCheckBox98Click()
{
    [[maybe_unused]] const bool ticked = DBCheckBox98->isChecked();
}
