/*
 * Counts each call as one step of a restore. In builds with DORVANE_TEST_HOOKS it waits, or kills
 * the process, at the step the environment names; elsewhere it does nothing.
 */
#include "backup/RestoreJournal.h"

#ifdef DORVANE_TEST_HOOKS
#include <QtGlobal>
#include <csignal>
#include <unistd.h>
#endif

namespace backup {

void restoreStep()
{
#ifdef DORVANE_TEST_HOOKS
    static int step = 0;
    ++step;
    const int pause = qEnvironmentVariableIntValue("DORVANE_RESTORE_STEP_MS");
    if (pause > 0)
        ::usleep(useconds_t(pause) * 1000);
    if (qEnvironmentVariableIntValue("DORVANE_RESTORE_KILL_AT_STEP") == step)
        ::raise(SIGKILL);
#endif
}

} // namespace backup
