// The pictures a screen's picture elements show, at the size they are shown at, kept under a byte
// budget so that a value counting through large pictures does not grow without end.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <tuple>

namespace orvex {

// About a quarter of a gigabyte: four full 4096 x 4096 pictures, or thousands of small ones.
inline constexpr qint64 kPictureCacheBytes = qint64{256} << 20;

// What a shown picture is made from: a picture number, or the placeholder that stands for any
// picture that cannot be loaded (so that all missing numbers share one entry).
inline constexpr int kPlaceholderSource = -1;

struct ShownPictureKey {
    int source = kPlaceholderSource;
    QSize size;
    bool stretched = false;

    friend bool operator<(const ShownPictureKey &a, const ShownPictureKey &b)
    {
        return std::tuple(a.source, a.size.width(), a.size.height(), a.stretched)
            < std::tuple(b.source, b.size.width(), b.size.height(), b.stretched);
    }
};

class PictureCache {
public:
    enum class Kept {
        Kept,            // kept, nothing else had to go
        OthersDropped,   // kept, the least recently used entries were dropped to make room
        TooLarge,        // larger than the whole budget: shown but not kept
    };

    explicit PictureCache(qint64 budgetBytes = kPictureCacheBytes) : budget_(budgetBytes) {}

    // The picture kept under key, now the most recently used; none when it is not kept.
    std::optional<QImage> find(const ShownPictureKey &key);
    Kept keep(const ShownPictureKey &key, const QImage &picture);

    qint64 bytes() const { return bytes_; }
    size_t count() const { return entries_.size(); }

private:
    struct Entry {
        QImage picture;
        std::list<ShownPictureKey>::iterator use;
    };

    void dropLeastRecentlyUsed();

    qint64 budget_;
    qint64 bytes_ = 0;
    std::map<ShownPictureKey, Entry> entries_;
    std::list<ShownPictureKey> uses_;   // most recently used first
};

} // namespace orvex
