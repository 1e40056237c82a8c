// The word and bit images: a copy of every PLC register a program shows or writes, in 16 areas.
// Areas 0..7 belong to PLC link 1, areas 8..15 to link 2.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace registers {

inline constexpr int kAreaCount = 16;
inline constexpr int kWordsPerArea = 65101;
inline constexpr int kBitsPerArea = 15001;         // Orvex's bit areas
inline constexpr int kServerBitsPerArea = 10001;   // Merlo_Server's

namespace detail {

// Every register is stored and loaded whole as an atomic, so that one thread may read and write
// single registers without a lock while another copies a block in. Blocks go through the image's
// one lock, so two blocks never interleave; a reader of single registers may still see a block
// half copied, as the link has always allowed. Outside the areas a read gives 0 and a write is
// refused, whole blocks included.
template <class Value, Value (*Stored)(Value)>
class AtomicAreas {
public:
    int perArea() const { return perArea_; }

    Value read(int area, int index) const
    {
        return inside(area, index, 1) ? cell(area, index).load(std::memory_order_acquire) : Value{0};
    }

    bool write(int area, int index, Value value)
    {
        if (!inside(area, index, 1))
            return false;
        cell(area, index).store(Stored(value), std::memory_order_release);
        return true;
    }

    // Holds the image's block lock while it lives; the receiver's copy of one block, and any step
    // that must not interleave with another block, run through it.
    class BlockAccess {
    public:
        bool writeBlock(int area, int first, std::span<const Value> values)
        {
            if (!image_.inside(area, first, values.size()))
                return false;
            for (size_t i = 0; i < values.size(); ++i)
                image_.cell(area, first + static_cast<int>(i)).store(Stored(values[i]), std::memory_order_release);
            return true;
        }
        void readBlock(int area, int first, std::span<Value> values) const { image_.readUnlocked(area, first, values); }
        Value read(int area, int index) const { return image_.read(area, index); }
        bool write(int area, int index, Value value) { return image_.write(area, index, value); }

    private:
        friend class AtomicAreas;
        explicit BlockAccess(AtomicAreas &image) : image_(image), lock_(image.blockMutex_) {}
        AtomicAreas &image_;
        std::unique_lock<std::mutex> lock_;
    };

    BlockAccess lockBlocks() { return BlockAccess(*this); }

    // The registers from first on, as many of count as lie inside the area, and none when first
    // lies outside: a reader of one element's range checks it once here, then indexes the cells.
    std::span<const std::atomic<Value>> cells(int area, int64_t first, size_t count) const
    {
        if (area < 0 || area >= kAreaCount || first < 0 || first >= perArea_)
            return {};
        const auto room = static_cast<size_t>(perArea_ - first);
        return {&cell(area, static_cast<int>(first)), count < room ? count : room};
    }

    bool writeBlock(int area, int first, std::span<const Value> values) { return lockBlocks().writeBlock(area, first, values); }
    // Registers outside the areas read as 0.
    void readBlock(int area, int first, std::span<Value> values) const
    {
        const std::scoped_lock lock(blockMutex_);
        readUnlocked(area, first, values);
    }

protected:
    explicit AtomicAreas(int perArea)
        : perArea_(perArea), cells_(std::make_unique<std::atomic<Value>[]>(static_cast<size_t>(kAreaCount) * perArea))
    {
    }

private:
    bool inside(int area, int first, size_t count) const
    {
        return area >= 0 && area < kAreaCount && first >= 0 && count <= static_cast<size_t>(perArea_)
               && static_cast<size_t>(first) <= static_cast<size_t>(perArea_) - count;
    }
    void readUnlocked(int area, int first, std::span<Value> values) const
    {
        for (size_t i = 0; i < values.size(); ++i) {
            const int64_t index = static_cast<int64_t>(first) + static_cast<int64_t>(i);
            values[i] = index < perArea_ ? read(area, static_cast<int>(index)) : Value{0};
        }
    }
    std::atomic<Value> &cell(int area, int index) const
    {
        return cells_[static_cast<size_t>(area) * perArea_ + static_cast<size_t>(index)];
    }

    int perArea_;
    std::unique_ptr<std::atomic<Value>[]> cells_;
    mutable std::mutex blockMutex_;
};

inline uint16_t storedWord(uint16_t value) { return value; }
inline uint8_t storedBit(uint8_t value) { return value != 0 ? 1 : 0; }

} // namespace detail

// 16 areas of 65101 unsigned 16-bit registers, address 0..65100.
class WordImage : public detail::AtomicAreas<uint16_t, detail::storedWord> {
public:
    WordImage() : AtomicAreas(kWordsPerArea) {}

    // A 32-bit value occupies two registers, low word first; it is written as one block.
    uint32_t read32(int area, int address) const;
    bool write32(int area, int address, uint32_t value);
};

// 16 areas of bits, each stored as a byte of 0 or 1; any nonzero value written is stored as 1.
class BitImage : public detail::AtomicAreas<uint8_t, detail::storedBit> {
public:
    explicit BitImage(int bitsPerArea = kBitsPerArea) : AtomicAreas(bitsPerArea) {}
};

} // namespace registers
