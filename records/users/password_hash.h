// The stored form of a user's password: a salted PBKDF2 hash, or the clear text of an earlier
// installation, which is still accepted until the password is set again.
#pragma once

#include <QString>

namespace users {

// Rounds for a newly set password; a stored hash carries its own count.
inline constexpr int kHashRounds = 20000;

// "$pbkdf2-sha256$<rounds>$<salt base64>$<key base64>" with a fresh 16-byte salt.
QString hashPassword(const QString &password, int rounds = kHashRounds);

// True when stored holds the hashed form. Any other value is the clear text of an earlier
// installation: the forms take passwords of at most 10 characters, so none of them can begin
// with the 15-character mark.
bool isHashed(const QString &stored);

// Compares the entered text with a stored value of either form. A malformed hash (bad fields,
// rounds out of range) matches nothing.
bool passwordMatches(const QString &stored, const QString &entered);

} // namespace users
