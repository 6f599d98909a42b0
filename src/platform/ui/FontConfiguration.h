#pragma once

// The font configuration, which the first text a process shows waits for (a third of what the
// start screen costs), read on a thread of its own while the program does other work: start it
// before the application object is made, and wait for it before the first text and before the
// program ends. Either may be called more than once.
void startReadingFontConfiguration();
void waitForFontConfiguration();
