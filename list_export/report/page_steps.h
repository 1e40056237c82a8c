// Where the preview's page buttons and page box go, 1-based, never before the first page or
// past the last.
#pragma once

#include <QString>

namespace folivo {

enum class PageStep { First, Prior, Next, Last };

int pageAfter(PageStep step, int current, int pageCount);
// The page box holds digits only; an empty or zero box goes to the first page.
int typedPage(const QString &box, int pageCount);

} // namespace folivo
