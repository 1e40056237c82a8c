/*
 * Holds the one Globals object, built on the first call.
 */
#include "shell/orvex/orvex_globals.h"

namespace orvex {

Globals &globals()
{
    static Globals instance;
    return instance;
}

} // namespace orvex
