#pragma once

// Hands the memory freed so far back to the system, also where it lies between blocks still in
// use: after a large structure is let go, so that building the next one does not grow the process.
void returnFreedMemory();
