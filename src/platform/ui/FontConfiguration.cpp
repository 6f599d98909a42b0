/*
 * Runs FcInit on a process-wide background worker; waiting joins that worker, so later text finds
 * the configuration already loaded.
 */
#include "platform/ui/FontConfiguration.h"

#include "platform/base/AsideWork.h"

#include <fontconfig/fontconfig.h>

namespace {

AsideWork &reader()
{
    static AsideWork work;
    return work;
}

} // namespace

void startReadingFontConfiguration()
{
    reader().start([] { FcInit(); });
}

void waitForFontConfiguration()
{
    reader().wait();
}
