/*
 * Keeps two process-wide objects: the hand-off values, built at the first call, and a pointer to
 * the display host, which must be set before displayHost() is called.
 */
#include "screen_runtime/screen_window/runtime_globals.h"

#include "screen_runtime/screen_window/display_host.h"

#include <cassert>

namespace orvex {

namespace {
DisplayHost *theHost = nullptr;
}

ScreenRuntimeGlobals &runtimeGlobals()
{
    static ScreenRuntimeGlobals globals;
    return globals;
}

void setDisplayHost(DisplayHost *host)
{
    theHost = host;
}

DisplayHost &displayHost()
{
    assert(theHost != nullptr && "the program sets the display host before the first screen window");
    return *theHost;
}

} // namespace orvex
