#pragma once

#include <QColor>
#include <QString>

class QPalette;
class QWidget;

// The Windows system colours the register pages are painted with. Each keeps its Windows name, which
// a control also carries in its "systemColour" property, so tests and outside drivers can read which
// colour a control shows without comparing pixels.
enum class SystemColour { Window, ActiveBorder, InactiveBorder, Silver };

QString systemColourName(SystemColour colour); // "clWindow", "clActiveBorder", ...
QColor systemColourValue(SystemColour colour);

// Paints the control's background (base, window and button roles), keeps its disabled texts
// readable on it, and records the colour's name.
void paintControl(QWidget *control, SystemColour colour);

// The WCAG contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor &first, const QColor &second);

// The least contrast every text keeps against its background, disabled texts included.
inline constexpr double ReadableContrast = 4.5;

// Darkens (on a light background) or lightens each disabled text colour of the palette, the text on
// the base, the window text on the window and the button text on the button, just as far as it
// needs to read against its background, so that it still looks dimmed beside the enabled text.
void keepDisabledTextReadable(QPalette &palette);
