#include "platform/ui/FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <thread>

namespace {

std::thread &reader()
{
    static std::thread thread;
    return thread;
}

} // namespace

void startReadingFontConfiguration()
{
    if (!reader().joinable())
        reader() = std::thread([] { FcInit(); });
}

void waitForFontConfiguration()
{
    if (reader().joinable())
        reader().join();
}
