#pragma once

#include <QColor>
#include <QStringList>

class QWidget;

// What the user role may not touch: the reader options and parameters, the reader buttons,
// "Save to card", the system code and both passwords. The controls are found by name anywhere
// below the window, so the pages keep them wherever their layout puts them.
//
// Applies the nine steps in order and returns the names of the controls that were not found
// (empty when everything was restricted); a missing control is also reported as a warning.
QStringList ApplyUserRestrictions(QWidget *window);

// The names of every control the user role disables, in the order they are disabled.
QStringList UserRestrictedControlNames();

// The colour of the three restricted edits (the desktop's inactive caption colour).
QColor InactiveCaptionColour();

// What the system code edit shows instead of the code in the user role.
inline constexpr char HiddenSystemCode[] = "********";
