/*
 * Builds the Groups page and carries out its buttons on the groups table, rewriting the users
 * table when a group is removed and reading the readers table for the hints on the right boxes.
 * The page starts confirmed. Edit enables Add, Remove, Full access and No access and makes the
 * name, note and rights editable; Confirm refreshes the groups table and locks them again. Remove
 * calls beforeManyChanges, deletes the current group, collects the names that remain and sets the
 * GROUP of every user outside them to LackOfAssignment. During that walk the disk is flushed once,
 * at the end, through FlushAfterWalk.
 */
#include "records/GroupsPage.h"

#include "platform/dbase/AppendRecord.h"
#include "platform/dbase/FileWriter.h"
#include "platform/dbase/Table.h"
#include "platform/dbcontrols/DBCheckBox.h"
#include "platform/dbcontrols/DBEdit.h"
#include "platform/dbcontrols/DBGrid.h"
#include "platform/dbcontrols/DBMemo.h"
#include "platform/dbcontrols/DataSource.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/SystemColour.h"
#include "records/PageWidgets.h"
#include "records/TableSchemas.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <algorithm>
#include <utility>

const QString GroupsPage::LackOfAssignment = schemas::LackOfAssignment;
const QString GroupsPage::LackInSystem = QStringLiteral("Lack in system");

namespace {
// The rights are fields 4 to 99 of the groups table: field 4 is P1.
constexpr int FirstRightPosition = 4;
constexpr int BoxesPerColumn = 12;
constexpr int BoxWidth = 52;
constexpr int BoxHeight = 20;
} // namespace

GroupsPage::GroupsPage(Table &groups, Table &users, Table &readers, QWidget *parent)
    : QWidget(parent), m_groups(groups), m_users(users), m_readers(readers)
{
    setObjectName(QStringLiteral("GroupsPage"));
    setAccessibleName(QStringLiteral("Groups"));
    DataSource3 = new DataSource(groups, this);
    DataSource3->setObjectName(QStringLiteral("DataSource3"));

    DBGrid2 = placeControl(new DBGrid(*DataSource3, {{QStringLiteral("NAME"), 192}}, this),
                           QStringLiteral("DBGrid2"), QStringLiteral("Groups"), QRect(4, 4, 217, 268));
    paintControl(DBGrid2, SystemColour::Silver);

    makeLabel(this, QStringLiteral("LabelGroupName"), QStringLiteral("Group's name"), QRect(4, 280, 217, 16));
    DBEdit6 = placeControl(new DBEdit(*DataSource3, QStringLiteral("NAME"), this), QStringLiteral("DBEdit6"),
                           QStringLiteral("Group's name"), QRect(4, 296, 217, 21));
    makeLabel(this, QStringLiteral("LabelGroupNote"), QStringLiteral("Note"), QRect(4, 324, 217, 16));
    DBMemo2 = placeControl(new DBMemo(*DataSource3, QStringLiteral("NOTES"), this), QStringLiteral("DBMemo2"),
                           QStringLiteral("Note"), QRect(4, 340, 217, 114));
    DBMemo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    makeLabel(this, QStringLiteral("LabelRights"), QStringLiteral("Access only to checked readers"),
              QRect(232, 4, 300, 16));
    // The panel holds 8 columns of 12 boxes, 96 in all, with a margin of 4 pixels on each side.
    RightsPanel = placeControl(new QWidget(this), QStringLiteral("RightsPanel"),
                               QStringLiteral("Access only to checked readers"),
                               QRect(232, 22, 8 * BoxWidth + 8, BoxesPerColumn * BoxHeight + 8));
    for (int n = 1; n <= ReaderCount; ++n) {
        const QString caption = QString::number(n);
        // Boxes fill each column from the top before starting the next: box 13 gives column 1 and
        // row 0, so it is placed at x = 4 + 52 = 56, y = 4.
        const int column = (n - 1) / BoxesPerColumn;
        const int row = (n - 1) % BoxesPerColumn;
        // Box n is bound to field Pn of the groups table and keeps the hint Lack in system until
        // FillReaderHints finds reader n.
        auto *checkBox = new DBCheckBox(*DataSource3, QStringLiteral("P%1").arg(n), caption, RightsPanel);
        placeControl(checkBox, QStringLiteral("DBCheckBox%1").arg(n), caption,
                     QRect(4 + column * BoxWidth, 4 + row * BoxHeight, BoxWidth, BoxHeight));
        checkBox->setReadOnly(true);
        checkBox->setToolTip(LackInSystem);
        m_boxes[n - 1] = checkBox;
    }

    Button1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("Add"), QRect(232, 296, 96, 27));
    Button10 =
        makeButton(this, QStringLiteral("Button10"), QStringLiteral("Remove"), QRect(232, 328, 96, 27));
    Button13 =
        makeButton(this, QStringLiteral("Button13"), QStringLiteral("Full access "), QRect(340, 296, 96, 27));
    Button14 =
        makeButton(this, QStringLiteral("Button14"), QStringLiteral("No access"), QRect(340, 328, 96, 27));
    SpeedButton5 =
        makeButton(this, QStringLiteral("SpeedButton5"), QStringLiteral("Edit"), QRect(560, 296, 80, 27));
    SpeedButton6 =
        makeButton(this, QStringLiteral("SpeedButton6"), QStringLiteral("Confirm"), QRect(560, 328, 80, 27));
    pairEditConfirm(SpeedButton5, SpeedButton6);

    // The window starts in a form of the confirmed state in which the name and the note still accept
    // typing; the first "Confirm" makes them read-only.
    paintControl(DBEdit6, SystemColour::InactiveBorder);
    paintControl(DBMemo2, SystemColour::InactiveBorder);
    // These buttons are enabled by Edit and disabled again by Confirm.
    for (QPushButton *button : {Button1, Button10, Button13, Button14})
        button->setEnabled(false);

    connect(SpeedButton5, &QPushButton::clicked, this, guarded([this] { SpeedButton5Click(); }));
    connect(SpeedButton6, &QPushButton::clicked, this, guarded([this] { SpeedButton6Click(); }));
    connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    connect(Button10, &QPushButton::clicked, this, guarded([this] { Button10Click(); }));
    connect(Button13, &QPushButton::clicked, this, guarded([this] { Button13Click(); }));
    connect(Button14, &QPushButton::clicked, this, guarded([this] { Button14Click(); }));
}

void GroupsPage::setRightsEditable(bool editable)
{
    for (DBCheckBox *checkBox : m_boxes)
        checkBox->setReadOnly(!editable);
}

void GroupsPage::SpeedButton5Click()
{
    SpeedButton5->setChecked(true);
    for (QPushButton *button : {Button1, Button10, Button13, Button14})
        button->setEnabled(true);
    DBEdit6->setReadOnly(false);
    paintControl(DBEdit6, SystemColour::Window);
    paintControl(DBMemo2, SystemColour::Window);
    DBMemo2->setReadOnly(false);
    setRightsEditable(true);
}

void GroupsPage::SpeedButton6Click()
{
    SpeedButton6->setChecked(true);
    // The groups table is refreshed before the controls are locked.
    m_groups.refresh();
    for (QPushButton *button : {Button1, Button10, Button13, Button14})
        button->setEnabled(false);
    DBEdit6->setReadOnly(true);
    paintControl(DBEdit6, SystemColour::InactiveBorder);
    paintControl(DBMemo2, SystemColour::InactiveBorder);
    DBMemo2->setReadOnly(true);
    setRightsEditable(false);
}

void GroupsPage::Button1Click()
{
    // The new number is one more than the largest ID_grupy among all records, so an empty table
    // gives 1, and groups numbered 1, 2 and 7 give 8.
    qint64 largest = 0;
    {
        // The page's controls follow the walk; they are told once, at its end.
        DisplayBatch batch(m_groups);
        m_groups.first();
        const Field number = m_groups.fieldByName(QStringLiteral("ID_grupy"));
        while (!m_groups.eof()) {
            largest = std::max(largest, number.asInteger());
            m_groups.next();
        }
    }
    const qint64 id = largest + 1;
    // The new record gets the number, a name such as Group 8, and every right from P1 to P96
    // cleared.
    appendRecord(m_groups, [&] {
        m_groups.fieldByName(QStringLiteral("ID_grupy")).setAsInteger(id);
        m_groups.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Group %1").arg(id));
        for (int n = 1; n <= ReaderCount; ++n)
            m_groups.fieldByName(QStringLiteral("P%1").arg(n)).setAsBoolean(false);
    });
}

namespace {

// Writes each record at once but waits for the disk once, after the walk: every record is still
// written in one write, and the group's removal reached the disk before the first of them.
class FlushAfterWalk : public dbf::FileWriter {
public:
    // Writes go straight to the wrapped writer; only flush requests are held back, each file once,
    // because the set drops repeats.
    explicit FlushAfterWalk(dbf::FileWriter &next) : m_next(next) {}
    void write(QFile &file, qint64 position, QByteArrayView bytes) override { m_next.write(file, position, bytes); }
    void flush(QFile &file) override { m_pending.insert(&file); }
    void flushNow()
    {
        // The set is emptied before any file is flushed, so a later flushNow after a failure here
        // does not flush the same files again.
        const QSet<QFile *> pending = std::exchange(m_pending, {});
        for (QFile *file : pending)
            m_next.flush(*file);
    }

private:
    dbf::FileWriter &m_next;
    QSet<QFile *> m_pending;
};

} // namespace

void GroupsPage::Button10Click()
{
    if (beforeManyChanges)
        beforeManyChanges();
    // At end of file there is no current group, so nothing is deleted, but the users are still
    // checked against the groups that remain.
    if (!m_groups.eof())
        m_groups.deleteRecord();

    QSet<QString> remaining;
    // A position of 0 means the table has no NAME field.
    const int namePosition = m_groups.fieldPosition(QStringLiteral("NAME"));
    if (namePosition == 0)
        m_groups.fieldByName(QStringLiteral("NAME")); // raises the table layer's error naming the field
    // Any user whose GROUP equals a remaining name keeps it; a user already marked
    // LackOfAssignment is rewritten with the same text unless a group bears that name.
    for (int row = 1; row <= m_groups.recordCount(); ++row)
        remaining.insert(m_groups.valueAt(row, namePosition).toString());

    {
        dbf::FileWriter &writer = m_users.fileWriter();
        FlushAfterWalk walkWriter(writer);
        // PutBack is declared after walkWriter, so it is destroyed first: it restores the original
        // writer and flushes what is pending while walkWriter still exists, even when an exception
        // leaves the block.
        m_users.setFileWriter(&walkWriter);
        struct PutBack {
            Table &users;
            dbf::FileWriter &writer;
            FlushAfterWalk &walkWriter;
            ~PutBack()
            {
                users.setFileWriter(&writer);
                try {
                    // A flush error here is dropped so that it does not replace an exception
                    // already leaving the block; on the normal path flushNow has already run and
                    // finds nothing pending.
                    walkWriter.flushNow(); // after a failure half-way: what was written still goes out
                } catch (const PlatformError &) {
                }
            }
        } putBack{m_users, writer, walkWriter};
        // The walk keeps the users display attached, so that the group selector follows each user;
        // the controls themselves are told once, at the end.
        DisplayBatch usersBatch(m_users);
        DisplayBatch groupsBatch(m_groups);
        Field group = m_users.fieldByName(QStringLiteral("GROUP"));
        const int groupPosition = m_users.fieldPosition(QStringLiteral("GROUP"));
        // The users of removed groups are found from the stored values; the cursor visits only them.
        QList<int> orphans;
        // Orphan rows are all gathered first and then visited by record number.
        for (int row = 1; row <= m_users.recordCount(); ++row)
            if (!remaining.contains(m_users.valueAt(row, groupPosition).toString()))
                orphans.append(row);
        for (const int row : orphans) {
            m_users.setRecNo(row);
            m_users.edit();
            group.setAsString(LackOfAssignment);
            m_users.post();
        }
        m_users.last(); // where the walk over every user ended
        // After the last user, next leaves the cursor past the end of the users table.
        m_users.next();
        // Flushing here, inside the block, lets a disk failure leave Button10Click as an error.
        walkWriter.flushNow();
    }
    // The refresh comes after the original writer is back and both display batches have ended.
    m_users.refresh();
}

void GroupsPage::setAllRights(bool granted)
{
    const int lastRightPosition = FirstRightPosition + ReaderCount - 1;
    // A table too short to hold fields 4 to 99 is refused before any right is set, not half way.
    m_groups.fieldDef(lastRightPosition);
    // All 96 rights are changed in one edit and stored by one post.
    m_groups.edit();
    for (int position = FirstRightPosition; position <= lastRightPosition; ++position)
        m_groups.fields(position).setAsBoolean(granted);
    m_groups.post();
}

void GroupsPage::Button13Click()
{
    setAllRights(true);
}

void GroupsPage::Button14Click()
{
    setAllRights(false);
}

void GroupsPage::FillReaderHints()
{
    // Every hint is reset first, so a box whose reader has gone shows Lack in system again.
    for (DBCheckBox *checkBox : m_boxes)
        checkBox->setToolTip(LackInSystem);
    m_readers.first();
    {
        DetachedDisplay detached(m_readers);
        const Field number = m_readers.fieldByName(QStringLiteral("ID_CZYT"));
        const Field name = m_readers.fieldByName(QStringLiteral("NAME"));
        while (!m_readers.eof()) {
            const qint64 reader = number.asInteger();
            // Readers numbered outside 1 to 96 have no box and are passed over.
            if (reader >= 1 && reader <= ReaderCount)
                m_boxes[reader - 1]->setToolTip(name.asString());
            m_readers.next();
        }
    }
    // This second first is made after the detached display has ended, outside the walk.
    m_readers.first();
}
