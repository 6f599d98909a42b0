#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Placing a top-level window by its outer size (frame included) or by its client area. The
// frame is what the window system reports once the window is shown; before that it counts as none.

// Fixes the window's outer size and puts its top-left corner at the given point.
void placeOuter(QWidget *window, const QRect &outer);

// Moves the whole window, frame included, to the centre of the primary screen's available area.
void centreOnScreen(QWidget *window);

// Centres the whole window now and once more when it first comes on the screen: a window manager
// adds its frame only then, so a window centred before counts a frame of none and stands off
// centre by half its caption bar. Call it before or as the window is shown.
void centreOnScreenWithItsFrame(QWidget *window);

// Shows a window of its own (the Tools windows) and brings it to the front. The first time, it is
// made to fit within the screen's available area and centred there, so that no part of it is
// placed off the screen.
void showOwnWindow(QWidget *window);
