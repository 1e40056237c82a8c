/*
 * Keeps the load in one static object that new loads are moved into.
 */
#include "shell/orvex/project_load.h"

#include <utility>

namespace orvex {

ProjectLoad &currentLoad()
{
    static ProjectLoad load;
    return load;
}

void putInPlace(ProjectLoad &&load)
{
    currentLoad() = std::move(load);
}

} // namespace orvex
