// The shown pictures of a screen, least recently used dropped first.
#include "screen_runtime/screen_window/picture_cache.h"

namespace orvex {

std::optional<QImage> PictureCache::find(const ShownPictureKey &key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return std::nullopt;
    // Splicing moves the list node itself, so the iterator stored in the entry stays valid and
    // needs no update.
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return found->second.picture;
}

PictureCache::Kept PictureCache::keep(const ShownPictureKey &key, const QImage &picture)
{
    const qint64 size = picture.sizeInBytes();
    // An earlier picture under the same key goes first, so its bytes are not counted against its
    // successor; it is gone even when the new one is then refused.
    if (const auto old = entries_.find(key); old != entries_.end()) {
        bytes_ -= old->second.picture.sizeInBytes();
        uses_.erase(old->second.use);
        entries_.erase(old);
    }
    // This check also lets the loop below end: emptying the cache brings bytes_ to 0, and then the
    // picture fits.
    if (size > budget_)
        return Kept::TooLarge;
    Kept kept = Kept::Kept;
    while (bytes_ + size > budget_) {
        dropLeastRecentlyUsed();
        kept = Kept::OthersDropped;
    }
    uses_.push_front(key);
    entries_.emplace(key, Entry{picture, uses_.begin()});
    bytes_ += size;
    return kept;
}

void PictureCache::dropLeastRecentlyUsed()
{
    const auto last = entries_.find(uses_.back());
    bytes_ -= last->second.picture.sizeInBytes();
    entries_.erase(last);
    uses_.pop_back();
}

} // namespace orvex
