/*
 * Maps each SystemColour to its Windows name and a fixed RGB value; paintControl writes that value
 * into a copy of the control's palette for the Base, Window and Button roles, sets the copy back,
 * and stores the name in the "systemColour" property.
 */
#include "records/SystemColour.h"

#include <QPalette>
#include <QWidget>

QString systemColourName(SystemColour colour)
{
    switch (colour) {
    case SystemColour::Window:
        return QStringLiteral("clWindow");
    case SystemColour::ActiveBorder:
        return QStringLiteral("clActiveBorder");
    case SystemColour::InactiveBorder:
        return QStringLiteral("clInactiveBorder");
    case SystemColour::Silver:
        return QStringLiteral("clSilver");
    }
    // Reached only by a value outside the four enumerators, which then gets a null name.
    return {};
}

QColor systemColourValue(SystemColour colour)
{
    // The default values of the Windows desktop scheme the program was drawn for.
    switch (colour) {
    case SystemColour::Window:
        return QColor(0xFF, 0xFF, 0xFF);
    case SystemColour::ActiveBorder:
        return QColor(0xB4, 0xB4, 0xB4);
    case SystemColour::InactiveBorder:
        return QColor(0xF4, 0xF7, 0xFC);
    case SystemColour::Silver:
        return QColor(0xC0, 0xC0, 0xC0);
    }
    // Likewise an out-of-range value gets an invalid QColor.
    return {};
}

void paintControl(QWidget *control, SystemColour colour)
{
    QPalette palette = control->palette();
    const QColor value = systemColourValue(colour);
    palette.setColor(QPalette::Base, value);
    palette.setColor(QPalette::Window, value);
    palette.setColor(QPalette::Button, value); // a drop-down list paints its face with it
    control->setPalette(palette);
    // Without auto-fill the Window role is not drawn behind the control, so the colour would not
    // show.
    control->setAutoFillBackground(true);
    control->setProperty("systemColour", systemColourName(colour));
}
