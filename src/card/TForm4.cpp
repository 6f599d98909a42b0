/*
 * Builds the card information window as a fixed-size grid of bold captions beside value labels,
 * with a Close button under them. setDataSource ties the five data-bound labels to a DataSource:
 * its recordChanged signal refills them while the window is visible, and showEvent refills them
 * each time it is shown. showCurrentUser is the one place that reads the table; Label1 and
 * CardStatus1 are left to the code that reads a card.
 */
#include "card/TForm4.h"

#include "platform/dbase/Table.h"
#include "platform/dbcontrols/AccessibleControls.h"
#include "platform/dbcontrols/DataSource.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/ToolWindowFrame.h"
#include "platform/ui/WindowPlacement.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// A row's caption is shown with its leader dots; a screen reader hears the name of the row alone.
QLabel *rowCaption(const QString &caption, const QString &spokenName, const QString &objectName,
                   QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(objectName);
    label->setAccessibleName(spokenName);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel *rowValue(const QString &text, const QString &objectName, const QString &accessibleName,
                 QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAccessibleName(accessibleName);
    // The minimum width keeps an empty value, as each data-bound row is before a record is shown,
    // from collapsing its column.
    label->setMinimumWidth(120);
    announceAsValue(label);
    return label;
}
} // namespace

TForm4::TForm4(QWidget *parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Information about card "));
    ToolWindowFrame::exposeAsWindow(this);

    DBText1 = rowValue({}, QStringLiteral("DBText1"), QStringLiteral("Name"), this);
    DBText2 = rowValue({}, QStringLiteral("DBText2"), QStringLiteral("Surname"), this);
    DBText3 = rowValue({}, QStringLiteral("DBText3"), QStringLiteral("Name of group"), this);
    DBText4 = rowValue({}, QStringLiteral("DBText4"), QStringLiteral("Number of duplicates"), this);
    // Label1 starts at "0" rather than empty: it holds the duplicate index and is set only when a
    // card is read.
    Label1 = rowValue(QStringLiteral("0"), QStringLiteral("Label1"), QStringLiteral("Duplicates"), this);
    DBText5 = rowValue({}, QStringLiteral("DBText5"), QStringLiteral("Number in database"), this);
    CardStatus1 = rowValue({}, QStringLiteral("CardStatus1"), QStringLiteral("Card status"), this);
    // "card register unreadable: ..." names a file and a cause: it wraps instead of widening the window.
    CardStatus1->setWordWrap(true);
    CardStatus1->setMaximumWidth(320);

    // Captions are paired with their value labels so that one loop both lays them out and gives
    // each caption its value's accessible name; the order of this list is the order of rows on
    // screen.
    const QList<std::pair<QString, QLabel *>> rows{
        {QStringLiteral("Name......................................."), DBText1},
        {QStringLiteral("Surname..............................."), DBText2},
        {QStringLiteral("Name of group......................"), DBText3},
        {QStringLiteral("Number of duplicates.............."), DBText4},
        {QStringLiteral("Duplicates............................"), Label1},
        {QStringLiteral("Number of databas............... "), DBText5},
        {QStringLiteral("Card status......................"), CardStatus1},
    };
    auto *layout = new QGridLayout(this);
    for (int row = 0; row < rows.size(); ++row) {
        const auto &[caption, value] = rows[row];
        // Caption labels are named Label2 to Label8 (row + 2), since Label1 is already the
        // duplicate value.
        layout->addWidget(
            rowCaption(caption, value->accessibleName(), QStringLiteral("Label%1").arg(row + 2), this), row,
            0);
        layout->addWidget(value, row, 1);
    }

    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("Close"));
    // The button takes the row after the last one (row 7 for seven rows) and spans both columns.
    layout->addWidget(Button1, static_cast<int>(rows.size()), 0, 1, 2, Qt::AlignHCenter);
    // SetFixedSize sizes the window to the layout's size hint, so it cannot be resized by hand and
    // follows the lengths of the values shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
}

void TForm4::setDataSource(DataSource *users)
{
    // Dropping the previous connection first keeps an earlier source from still refilling the
    // rows; disconnecting a default-constructed connection does nothing.
    disconnect(m_usersConnection);
    m_users = users;
    if (m_users) {
        m_usersConnection = connect(m_users, &DataSource::recordChanged, this, guarded([this] {
                                        // A hidden window skips the refresh; showEvent catches up
                                        // when it is shown again.
                                        if (isVisible())
                                            showCurrentUser();
                                    }));
    }
    showCurrentUser();
}

void TForm4::Button1Click()
{
    hide();
}

void TForm4::showCurrentUser()
{
    const QList<std::pair<QLabel *, QString>> bound{
        {DBText1, QStringLiteral("NAME")},   {DBText2, QStringLiteral("SURNAME")},
        {DBText3, QStringLiteral("GROUP")},  {DBText4, QStringLiteral("INDEX")},
        {DBText5, QStringLiteral("NUMBER")},
    };
    // m_users is a QPointer, so a source destroyed since setDataSource reads as null and the rows
    // are cleared.
    Table *table = m_users ? &m_users->table() : nullptr;
    // A closed or empty table blanks all five rows; otherwise trimmed() strips the blanks around
    // the stored values.
    const bool hasRecord = table && table->isOpen() && !table->isEmpty();
    for (const auto &[label, field] : bound)
        label->setText(hasRecord ? table->fieldByName(field).asString().trimmed() : QString());
}

void TForm4::showEvent(QShowEvent *event)
{
    // Filled before centring, so the window is placed with the values it will show.
    showCurrentUser();
    centreOnScreenWithItsFrame(this);
    QWidget::showEvent(event);
}
