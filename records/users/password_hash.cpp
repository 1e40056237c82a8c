/*
 * Turns a password into a salted PBKDF2-SHA256 string and checks an entered password against a
 * stored value. hashPassword joins mark, rounds, salt and key with "$"; parse takes such a string
 * apart again, and passwordMatches derives a key from the entered text with the stored salt and
 * rounds, then compares the two keys. A stored value without the mark is compared as clear text.
 */
#include "records/users/password_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <array>
#include <optional>

namespace users {

namespace {

const QString kMark = QStringLiteral("$pbkdf2-sha256$");
constexpr int kKeyLength = 32;
constexpr int kSaltLength = 16;
// Five times the count we write; a stored count past it would let one row stall every check.
constexpr int kMaxRounds = 100000;
constexpr int kMaxSaltLength = 64;
// Mark, rounds, salt and key of the largest accepted value, with room to spare.
constexpr qsizetype kMaxStoredLength = 256;

struct StoredHash {
    int rounds = 0;
    QByteArray salt;
    QByteArray key;
};

QByteArray derive(const QString &password, const QByteArray &salt, int rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, rounds, kKeyLength);
}

std::optional<QByteArray> strictBase64(const QString &field, qsizetype maxBytes)
{
    // Bounds the work before decoding: for 32 bytes the limit is (32 + 2) / 3 * 4 = 44 characters.
    // Unpadded, 44 characters decode to 33 bytes, so the decoded size is checked as well.
    if (field.isEmpty() || field.size() > (maxBytes + 2) / 3 * 4)
        return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(field.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty() || result.decoded.size() > maxBytes)
        return std::nullopt;
    return result.decoded;
}

std::optional<StoredHash> parse(const QString &stored)
{
    if (!isHashed(stored) || stored.size() > kMaxStoredLength)
        return std::nullopt;
    const QStringList fields = stored.mid(kMark.size()).split(QLatin1Char('$'));
    if (fields.size() != 3)
        return std::nullopt;
    bool ok = false;
    const int rounds = fields[0].toInt(&ok);
    if (!ok || rounds < 1 || rounds > kMaxRounds)
        return std::nullopt;
    const auto salt = strictBase64(fields[1], kMaxSaltLength);
    const auto key = strictBase64(fields[2], kKeyLength);
    // strictBase64 only caps the length, so a key shorter than the 32 bytes derive produces has to
    // be refused here.
    if (!salt || !key || key->size() != kKeyLength)
        return std::nullopt;
    return StoredHash{rounds, *salt, *key};
}

// Takes as long whatever the first differing byte.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

// rounds must lie within 1..kMaxRounds, or parse refuses the value written here and the password
// never matches.
QString hashPassword(const QString &password, int rounds)
{
    std::array<quint32, kSaltLength / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray salt(reinterpret_cast<const char *>(words.data()), kSaltLength);
    return kMark + QString::number(rounds) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
        + QLatin1Char('$') + QString::fromLatin1(derive(password, salt, rounds).toBase64());
}

bool isHashed(const QString &stored)
{
    return stored.startsWith(kMark);
}

bool passwordMatches(const QString &stored, const QString &entered)
{
    if (!isHashed(stored))
        return sameBytes(stored.toUtf8(), entered.toUtf8());
    // A marked value that parse rejects ends as false; it does not fall back to the clear-text
    // comparison.
    const auto hash = parse(stored);
    return hash && sameBytes(derive(entered, hash->salt, hash->rounds), hash->key);
}

} // namespace users
