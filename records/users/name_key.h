// What a user name looks like to a person: names that differ only in case or by letters that look
// alike (Latin "boss" and Cyrillic "bоss") share one key, so that a second user cannot pass for
// the first in the login box.
#pragma once

#include <QString>

namespace users {

// The name as a person reads it: compatibility forms folded (NFKC: fullwidth "ｂｏｓｓ" is "boss"),
// characters that show nothing dropped (a zero-width space, a joiner), trimmed. Empty for a name
// of blanks.
QString visibleUserName(const QString &name);

// The visible name, case folded, without combining marks, small capitals read as their letters, as
// Unicode's confusable skeleton (UTS #39, through ICU).
QString userNameKey(const QString &name);

} // namespace users
