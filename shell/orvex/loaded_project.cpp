#include "shell/orvex/loaded_project.h"

namespace orvex {

LoadedProject &loadedProject()
{
    static LoadedProject project;
    return project;
}

} // namespace orvex
