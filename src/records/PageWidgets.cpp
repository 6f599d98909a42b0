/*
 * Makes labels and buttons placed through placeControl, and joins an Edit and a Confirm button
 * into an exclusive, checkable pair.
 */
#include "records/PageWidgets.h"

#include "platform/dbcontrols/AccessibleControls.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption, const QRect &place)
{
    return placeControl(new QLabel(caption, parent), name, caption, place);
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption, const QRect &place)
{
    return placeControl(new QPushButton(caption, parent), name, caption, place);
}

void pairEditConfirm(QAbstractButton *edit, QAbstractButton *confirm)
{
    edit->setCheckable(true);
    confirm->setCheckable(true);
    // The group is parented to the edit button's parent, so it is deleted along with the page.
    auto *group = new QButtonGroup(edit->parent());
    group->setExclusive(true);
    group->addButton(edit);
    group->addButton(confirm);
    // The pair starts with Confirm down, which is the confirmed state both pages start in.
    confirm->setChecked(true);
    clickOnEveryAction(edit);
    clickOnEveryAction(confirm);
}
