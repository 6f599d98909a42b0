#pragma once

#include "platform/ui/MessageBox.h"
#include "platform/base/PlatformError.h"

#include <concepts>
#include <exception>
#include <utility>

// Every event handler (button, menu item, timer, serial event) runs through this guard, so that
// no exception unwinds through Qt's signal machinery: a platform failure stops the handler where
// it arose and is shown in the standard error box; the program goes on.
template<typename Handler>
auto guarded(Handler handler)
{
    // The constraint lets Qt's connect find how many signal arguments the handler takes.
    return [handler = std::move(handler)](auto &&...args)
        requires std::invocable<const Handler &, decltype(args)...>
    {
        try {
            handler(std::forward<decltype(args)>(args)...);
        } catch (const PlatformError &error) {
            ShowErrorBox(error.message());
        } catch (const std::exception &error) {
            ShowErrorBox(QString::fromLocal8Bit(error.what()));
        }
    };
}
