#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Placing a top-level window by its outer size (frame included) or by its client area. The
// frame is what the window system reports once the window is shown; before that it counts as none.

// Fixes the client area at the given size and centres the whole window on its screen.
void placeCentredClient(QWidget *window, QSize client);

// Fixes the window's outer size and puts its top-left corner at the given point.
void placeOuter(QWidget *window, const QRect &outer);

// Moves the whole window, frame included, to the centre of the primary screen's available area.
void centreOnScreen(QWidget *window);
