#pragma once

#include <QFont>

// The program's font at a size in pixels, so that the windows keep their pixel layout whatever
// the screen's font size: MS Sans Serif where it is installed, otherwise a sans-serif of Arial's
// widths (Liberation Sans, Arimo), which keeps the captions within their controls; the desktop's
// sans-serif only when none of them is there.
QFont WindowFont(int pixels);
