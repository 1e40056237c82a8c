/*
 * Computes the 1-based page a button step or typed text leads to, holding it within the page
 * count.
 */
#include "list_export/report/page_steps.h"

#include <algorithm>

namespace folivo {

namespace {

int clampPage(long long page, int pageCount)
{
    // A count of 0 is raised to 1, as std::clamp needs a low bound not above the high one; the
    // result is then 1.
    return static_cast<int>(std::clamp<long long>(page, 1, std::max(pageCount, 1)));
}

} // namespace

int pageAfter(PageStep step, int current, int pageCount)
{
    switch (step) {
    case PageStep::First:
        return 1;
    case PageStep::Prior:
        return clampPage(static_cast<long long>(current) - 1, pageCount);
    case PageStep::Next:
        return clampPage(static_cast<long long>(current) + 1, pageCount);
    case PageStep::Last:
        return clampPage(pageCount, pageCount);
    }
    return 1;
}

int typedPage(const QString &box, int pageCount)
{
    bool ok = false;
    const long long page = box.left(5).toLongLong(&ok);
    return clampPage(ok ? page : 1, pageCount);
}

} // namespace folivo
