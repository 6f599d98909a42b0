#pragma once

#include "DoorReader.h"
#include "SimCommands.h"

#include <array>

// The 96 door readers of the simulated installation, numbered 1 to 96.
using DoorReaders = std::array<DoorReader, 96>;

// present N: holds the programmer's current card to door reader N and prints the reader's answer
// ("granted", "denied <reason>" or "configured ..."). The readers must outlive the table.
void AddDoorReaderCommands(SimCommandTable &table, DoorReaders &readers);
