#pragma once

#include <QFont>

// The program's font at a size in pixels, so that the windows keep their pixel layout whatever
// the screen's font size: MS Sans Serif where it is installed, otherwise a sans-serif of Arial's
// widths (Liberation Sans, Arimo), which keeps the captions within their controls; the desktop's
// sans-serif only when none of them is there.
QFont WindowFont(int pixels);

// Keeps every window in screen pixels whatever the desktop's text size: no scaling of the windows by
// the screen's logical DPI, and fonts given in points and the style's frames, margins and indicators
// measured at 96 DPI. Call it before the QApplication is made.
void KeepPixelLayout();
