#pragma once

// The desktop's message bus, which Qt's accessibility bridge opens, and waits for, at the first
// control that carries a text or a name: half a millisecond where the bus address is set, five
// where it is not and the bus is looked for over the display. Opened on a thread of its own while
// the program reads its tables: start it once the application object exists, and wait for it
// before the first control and before the program ends. Either may be called more than once; on a
// platform without the bridge (offscreen, for one) nothing is opened.
void startOpeningSessionBus();
void waitForSessionBus();
