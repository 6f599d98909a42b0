/*
 * Sleeps through one process-wide replaceable function; when none is installed the calling thread
 * sleeps, and a zero or negative duration returns at once.
 */
#include "platform/base/Pause.h"

#include <QThread>

namespace {
PauseFunction &currentPause()
{
    static PauseFunction pause;
    return pause;
}
} // namespace

void Pause(int milliseconds)
{
    if (const PauseFunction &pause = currentPause())
        pause(milliseconds);
    else if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

PauseFunction setPauseFunction(PauseFunction replacement)
{
    // The installed function is moved out first, so the caller gets it back and can restore it
    // later.
    PauseFunction previous = std::move(currentPause());
    currentPause() = std::move(replacement);
    return previous;
}
