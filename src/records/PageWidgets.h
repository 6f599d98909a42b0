#pragma once

#include <QRect>
#include <QString>

class QAbstractButton;
class QLabel;
class QPushButton;
class QWidget;

// Small helpers the register pages use to lay out their controls at fixed pixel places, each with
// its component name as objectName and its caption or label as accessible name.

template<typename Control>
Control *placeControl(Control *control, const QString &name, const QString &accessibleName,
                      const QRect &place)
{
    control->setObjectName(name);
    control->setAccessibleName(accessibleName);
    control->setGeometry(place);
    return control;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption, const QRect &place);
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption, const QRect &place);

// One of the "Edit" / "Confirm" pairs: pressing either leaves it down and the other up; pressing the
// one already down still reports a click.
void pairEditConfirm(QAbstractButton *edit, QAbstractButton *confirm);
