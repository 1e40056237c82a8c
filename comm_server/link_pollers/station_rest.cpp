/*
 * Keeps a miss count for stations that have not answered since their last miss; a station missing
 * from the map may be asked at once.
 */
#include "comm_server/link_pollers/station_rest.h"

#include <algorithm>

namespace merlo {

bool StationRest::mayAsk(int station, long tick) const
{
    const auto it = stations_.find(station);
    return it == stations_.end() || tick >= it->second.restsUntil;
}

StationRest::Change StationRest::answered(int station)
{
    const auto it = stations_.find(station);
    if (it == stations_.end())
        return Change::None;
    const bool rested = it->second.misses >= kMissesBeforeRest;
    stations_.erase(it);
    return rested ? Change::AnswersAgain : Change::None;
}

StationRest::Change StationRest::missed(int station, long tick, int timeoutTicks)
{
    Health &health = stations_[station];
    ++health.misses;
    if (health.misses < kMissesBeforeRest)
        return Change::None;
    // With timeoutTicks 20, a third miss at tick 1000 rests the station until 1160; a further miss
    // sets it anew from its own tick.
    health.restsUntil = tick + static_cast<long>(kRestTimeouts) * std::max(timeoutTicks, 1);
    return health.misses == kMissesBeforeRest ? Change::Rests : Change::None;
}

} // namespace merlo
