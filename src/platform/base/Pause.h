#pragma once

#include <functional>

// A plain sleep of the calling thread. Tests replace it to record pauses instead of waiting.
void Pause(int milliseconds);

using PauseFunction = std::function<void(int milliseconds)>;
// Installs a replacement; an empty function restores the real sleep. Returns the previous one.
PauseFunction setPauseFunction(PauseFunction replacement);
