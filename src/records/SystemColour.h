#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The Windows system colours the register pages are painted with. Each keeps its Windows name, which
// a control also carries in its "systemColour" property, so tests and outside drivers can read which
// colour a control shows without comparing pixels.
enum class SystemColour { Window, ActiveBorder, InactiveBorder, Silver };

QString systemColourName(SystemColour colour); // "clWindow", "clActiveBorder", ...
QColor systemColourValue(SystemColour colour);

// Paints the control's background (base and window roles) and records the colour's name.
void paintControl(QWidget *control, SystemColour colour);
