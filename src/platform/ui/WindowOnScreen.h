#pragma once

class QWidget;

// What the window system itself says about a top-level window, for code that paints while the
// event loop does not run. Where there is no such query (no X11), Qt's own view stands in.

// Whether the window is on the screen: mapped together with everything around it, a window
// manager's frame included, so that what is painted into it is seen.
bool isOnScreen(QWidget &window);

// Hands what has been painted to the window system now, not at the next turn of the event loop.
void flushToScreen();
