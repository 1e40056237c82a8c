// The word and bit images: a copy of every PLC register a program shows or writes, in 16 areas.
// Areas 0..7 belong to PLC link 1, areas 8..15 to link 2.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace registers {

inline constexpr int kAreaCount = 16;
inline constexpr int kWordsPerArea = 65101;
inline constexpr int kBitsPerArea = 15001;         // Orvex's bit areas
inline constexpr int kServerBitsPerArea = 10001;   // Merlo_Server's

// The cells of each area that writes changed, kept per area as one span from the lowest to the
// highest: a reader who checks what lies between reads a few cells again, which costs a read,
// never a value left unshown.
class ChangedCells {
public:
    struct Span {
        int first;
        int last;
        bool operator==(const Span &) const = default;
    };

    void add(int area, int first, int last)
    {
        if (area < 0 || area >= kAreaCount || last < first)
            return;
        Span &s = spans_[static_cast<size_t>(area)];
        s.first = std::min(s.first, first);
        s.last = std::max(s.last, last);
    }
    void add(const ChangedCells &other)
    {
        for (int area = 0; area < kAreaCount; ++area)
            add(area, other.spans_[static_cast<size_t>(area)].first, other.spans_[static_cast<size_t>(area)].last);
    }
    bool empty() const
    {
        return std::ranges::all_of(spans_, [](const Span &s) { return s.last < s.first; });
    }
    // True when one of the count cells from first of the area lies in its changed span.
    bool touches(int area, int64_t first, int64_t count) const
    {
        if (area < 0 || area >= kAreaCount || count <= 0)
            return false;
        const Span &s = spans_[static_cast<size_t>(area)];
        return s.first <= s.last && first <= s.last && first + count - 1 >= s.first;
    }
    // The area's span; none when nothing in it changed.
    std::optional<Span> span(int area) const
    {
        if (area < 0 || area >= kAreaCount || spans_[static_cast<size_t>(area)].last < spans_[static_cast<size_t>(area)].first)
            return std::nullopt;
        return spans_[static_cast<size_t>(area)];
    }

private:
    static constexpr Span kNone{std::numeric_limits<int>::max(), -1};
    std::array<Span, kAreaCount> spans_ = [] {
        std::array<Span, kAreaCount> spans;
        spans.fill(kNone);
        return spans;
    }();
};

// What writes changed in the word image and in the bit image.
struct ImageChanged {
    ChangedCells words;
    ChangedCells bits;
    bool empty() const { return words.empty() && bits.empty(); }
};

// A run of registers, each loaded whole as an atomic: what one element or one block reads after
// its range was checked once.
template <class Value>
class AtomicCells {
public:
    AtomicCells() = default;
    AtomicCells(Value *first, size_t count) : first_(first), count_(count) {}
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Value load(size_t i) const { return std::atomic_ref<Value>(first_[i]).load(std::memory_order_acquire); }

private:
    Value *first_ = nullptr;
    size_t count_ = 0;
};

namespace detail {

// The cells of all areas, zeroed. They come from calloc, whose large blocks are fresh pages the
// system zeroes as they are first touched: most registers of a project are never used, and
// writing zeros over all of them cost each program's start several milliseconds of page faults.
template <class Value>
struct ZeroedCells {
    struct Free {
        void operator()(Value *cells) const { std::free(cells); }
    };
    static std::unique_ptr<Value[], Free> make(size_t count)
    {
        auto *cells = static_cast<Value *>(std::calloc(count, sizeof(Value)));
        if (cells == nullptr)
            throw std::bad_alloc();
        return std::unique_ptr<Value[], Free>(cells);
    }
};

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
        // Only single writes of this thread's kind come between the load and the store, as in a
        // block; a value already held is left and not counted.
        const std::atomic_ref<Value> c = cell(area, index);
        if (c.load(std::memory_order_relaxed) == Stored(value))
            return true;
        c.store(Stored(value), std::memory_order_release);
        stampOne(area, index);
        changedOnce();
        return true;
    }

    // Counts up after writes changed a register's value, from any thread: a reader that saw the
    // same count before and after knows that no value changed in between. The writers only mark
    // the image changed, with a plain store; the count moves when it is read after such a mark,
    // so that a bulk of writes costs no locked instruction each. For readers on one thread.
    uint64_t generation() const
    {
        noteReader();
        if (marked_.load(std::memory_order_acquire) && marked_.exchange(false, std::memory_order_acq_rel)) {
            // Reads the writers' own steps on the count too: the reads that follow see every value
            // whose stamp is at most the count returned.
            generation_.fetch_add(1, std::memory_order_acq_rel);
        }
        return generation_.load(std::memory_order_acquire);
    }

    // True when a write may have changed one of the count cells from first since a reader took
    // the generation seen, before it read them; cells outside the area never change. For the
    // reader of generation(). Each cell has its stamp, so that a screen whose registers lie side
    // by side finds the one that moved (their pages are made only where writes go), and each group
    // of kCellsPerGroup cells the newest of its cells', so that a long range is passed over fast.
    bool changedSince(int area, int64_t first, int64_t count, uint64_t seen) const
    {
        if (area < 0 || area >= kAreaCount || count <= 0)
            return false;
        const int64_t from = std::max<int64_t>(first, 0);
        const int64_t to = std::min<int64_t>(first + count, perArea_) - 1;
        for (int64_t group = from / kCellsPerGroup; group <= to / kCellsPerGroup; ++group) {
            if (stampOf(groupStamps_[groupOffset(area, static_cast<int>(group))]) <= seen)
                continue;
            const int64_t last = std::min(to, (group + 1) * kCellsPerGroup - 1);
            for (int64_t i = std::max(from, group * kCellsPerGroup); i <= last; ++i) {
                if (stampOf(stamps_[offset(area, static_cast<int>(i))]) > seen)
                    return true;
            }
        }
        return false;
    }
    static constexpr int kCellsPerGroup = 64;

    // Holds the image's block lock while it lives; the receiver's copy of one block, and any step
    // that must not interleave with another block, run through it.
    class BlockAccess {
    public:
        bool writeBlock(int area, int first, std::span<const Value> values)
        {
            if (!image_.inside(area, first, values.size()))
                return false;
            if (values.empty())
                return true;
            for (size_t i = 0; i < values.size(); ++i)
                store(area, first + static_cast<int>(i), values[i]);
            return true;
        }
        void readBlock(int area, int first, std::span<Value> values) const { image_.readUnlocked(area, first, values); }
        Value read(int area, int index) const { return image_.read(area, index); }
        bool write(int area, int index, Value value)
        {
            if (!image_.inside(area, index, 1))
                return false;
            store(area, index, value);
            return true;
        }
        // A block the link brought: a register held for a write of this side keeps its value
        // until the link brings the value written (which ends the hold) or the hold runs out.
        bool writeLinkBlock(int area, int first, std::span<const Value> values)
        {
            if (!image_.inside(area, first, values.size()))
                return false;
            image_.dropExpiredHolds();
            for (size_t i = 0; i < values.size(); ++i) {
                const int index = first + static_cast<int>(i);
                if (!image_.heldAgainst(area, index, Stored(values[i])))
                    store(area, index, values[i]);
            }
            return true;
        }
        // The cells whose value the writes through this access changed: a block that brings
        // the values already shown changes none.
        const ChangedCells &changed() const { return changed_; }

        ~BlockAccess()
        {
            if (!anyChanged_)
                return;
            for (int area = 0; area < kAreaCount; ++area) {
                if (const auto span = changed_.span(area))
                    image_.stampChanged(area, span->first, span->last);
            }
            image_.changedOnce();
        }

    private:
        friend class AtomicAreas;
        explicit BlockAccess(AtomicAreas &image) : image_(image), lock_(image.blockMutex_) {}
        // A cell that keeps its value is neither written nor named. Only single writes of the
        // main thread may come between the load and the store, and the store wins over them as
        // it always has.
        void store(int area, int index, Value value)
        {
            const std::atomic_ref<Value> cell = image_.cell(area, index);
            if (cell.load(std::memory_order_relaxed) == Stored(value))
                return;
            cell.store(Stored(value), std::memory_order_release);
            changed_.add(area, index, index);
            anyChanged_ = true;
        }
        AtomicAreas &image_;
        std::unique_lock<std::mutex> lock_;
        ChangedCells changed_;
        bool anyChanged_ = false;
    };

    BlockAccess lockBlocks() { return BlockAccess(*this); }

    // The registers from first on, as many of count as lie inside the area, and none when first
    // lies outside: a reader of one element's range checks it once here, then indexes the cells.
    registers::AtomicCells<Value> cells(int area, int64_t first, size_t count) const
    {
        if (area < 0 || area >= kAreaCount || first < 0 || first >= perArea_)
            return {};
        const auto room = static_cast<size_t>(perArea_ - first);
        return {&cells_[offset(area, static_cast<int>(first))], count < room ? count : room};
    }

    bool writeBlock(int area, int first, std::span<const Value> values) { return lockBlocks().writeBlock(area, first, values); }

    // How long a register written here for the link to carry waits for the link to bring its
    // value back before what the link brings is taken again: longer than a block read before the
    // write needs to arrive, short enough that a PLC which changes the register at once (a
    // command word it clears) is soon shown as it is.
    static constexpr std::chrono::milliseconds kHoldFor{1500};
    using HoldClock = std::chrono::steady_clock;

    // These registers are about to be written (or were) with these values and sent: a block the
    // link read before the PLC had them must not put the old values back, here or in a frame
    // built from the image meanwhile. Holding again renews the hold with the newer value.
    void holdBlock(int area, int first, std::span<const Value> values)
    {
        if (!inside(area, first, values.size()))
            return;
        const std::scoped_lock lock(blockMutex_);
        dropExpiredHolds();
        const auto until = clock_() + kHoldFor;
        for (size_t i = 0; i < values.size(); ++i) {
            const int index = first + static_cast<int>(i);
            std::erase_if(holds_, [&](const Hold &h) { return h.area == area && h.index == index; });
            // The oldest hold gives way: a burst of writes must not make the list grow without end.
            if (holds_.size() >= kHoldLimit)
                holds_.erase(holds_.begin());
            holds_.push_back(Hold{area, index, Stored(values[i]), until});
        }
    }
    size_t heldCount() const
    {
        const std::scoped_lock lock(blockMutex_);
        return holds_.size();
    }
    // Tests step time by hand.
    void setHoldClock(HoldClock::time_point (*now)()) { clock_ = now != nullptr ? now : &HoldClock::now; }
    // Registers outside the areas read as 0.
    void readBlock(int area, int first, std::span<Value> values) const
    {
        const std::scoped_lock lock(blockMutex_);
        readUnlocked(area, first, values);
    }

protected:
    explicit AtomicAreas(int perArea)
        : perArea_(perArea), cells_(ZeroedCells<Value>::make(static_cast<size_t>(kAreaCount) * static_cast<size_t>(perArea))),
          stamps_(ZeroedCells<uint64_t>::make(static_cast<size_t>(kAreaCount) * static_cast<size_t>(perArea))),
          groupsPerArea_(static_cast<size_t>(perArea + kCellsPerGroup - 1) / kCellsPerGroup),
          groupStamps_(ZeroedCells<uint64_t>::make(static_cast<size_t>(kAreaCount) * groupsPerArea_))
    {
    }

private:
    struct Hold {
        int area;
        int index;
        Value value;
        HoldClock::time_point until;
    };
    static constexpr size_t kHoldLimit = 1024;

    // Under the block lock. True when the register is held and the link's value is not the one
    // written; the link's value is the one written ends the hold.
    bool heldAgainst(int area, int index, Value incoming)
    {
        if (holds_.empty())
            return false;
        const auto it = std::ranges::find_if(holds_, [&](const Hold &h) { return h.area == area && h.index == index; });
        if (it == holds_.end())
            return false;
        if (it->value != incoming)
            return true;
        holds_.erase(it);
        return false;
    }
    void dropExpiredHolds()
    {
        if (holds_.empty())
            return;
        const auto now = clock_();
        std::erase_if(holds_, [now](const Hold &h) { return h.until <= now; });
    }

    // After the cell's store: a reader that sees the mark sees the value.
    void changedOnce() { marked_.store(true, std::memory_order_release); }

    // After the cells' stores, before the mark: the cells first..last take the generation a
    // reader will count once it sees the mark. The count is read by a step on it, which orders the
    // values before it, so a reader whose count is past the one read here has seen them; a stamp
    // only grows, whichever of two writers comes last.
    bool byTheReader() const
    {
        return reader_.load(std::memory_order_relaxed) == &threadMark && onlyReader_.load(std::memory_order_relaxed);
    }
    // One cell, as a single write changes it: the most frequent case, kept short.
    void stampOne(int area, int index)
    {
        if (!byTheReader()) {
            stampChanged(area, index, index);
            return;
        }
        const uint64_t next = generation_.load(std::memory_order_relaxed) + 1;
        raiseOwn(stamps_[offset(area, index)], next);
        raiseOwn(groupStamps_[groupOffset(area, static_cast<int>(static_cast<unsigned>(index) / kCellsPerGroup))], next);
    }
    void stampChanged(int area, int first, int last)
    {
        if (byTheReader()) {
            // The reader's own writes: it reads them in program order, and as it alone counts the
            // generation, no other writer's stamp is newer than the one it gives.
            const uint64_t next = generation_.load(std::memory_order_relaxed) + 1;
            for (int i = first; i <= last; ++i)
                raiseOwn(stamps_[offset(area, i)], next);
            for (int group = first / kCellsPerGroup; group <= last / kCellsPerGroup; ++group)
                raiseOwn(groupStamps_[groupOffset(area, group)], next);
            return;
        }
        // A step on the count that changes nothing: a reader whose own step on it comes after
        // this one sees the values stored before it.
        const uint64_t next = generation_.fetch_add(0, std::memory_order_acq_rel) + 1;
        for (int i = first; i <= last; ++i)
            raise(stamps_[offset(area, i)], next);
        for (int group = first / kCellsPerGroup; group <= last / kCellsPerGroup; ++group)
            raise(groupStamps_[groupOffset(area, group)], next);
    }
    static void raiseOwn(uint64_t &stamp, uint64_t to)
    {
        const std::atomic_ref<uint64_t> s(stamp);
        if (s.load(std::memory_order_relaxed) < to)
            s.store(to, std::memory_order_release);
    }
    // The one thread that counts the generation; a second one makes every writer take the way
    // that is safe from any thread.
    void noteReader() const
    {
        const void *me = &threadMark;
        if (reader_.load(std::memory_order_relaxed) == me)
            return;
        const void *expected = nullptr;
        if (!reader_.compare_exchange_strong(expected, me, std::memory_order_acq_rel) && expected != me)
            onlyReader_.store(false, std::memory_order_relaxed);
    }
    static void raise(uint64_t &stamp, uint64_t to)
    {
        const std::atomic_ref<uint64_t> s(stamp);
        uint64_t old = s.load(std::memory_order_relaxed);
        while (old < to && !s.compare_exchange_weak(old, to, std::memory_order_release, std::memory_order_relaxed)) {
        }
    }
    static uint64_t stampOf(uint64_t &stamp) { return std::atomic_ref<uint64_t>(stamp).load(std::memory_order_acquire); }
    size_t groupOffset(int area, int group) const { return static_cast<size_t>(area) * groupsPerArea_ + static_cast<size_t>(group); }

    bool inside(int area, int first, size_t count) const
    {
        return area >= 0 && area < kAreaCount && first >= 0 && count <= static_cast<size_t>(perArea_)
               && static_cast<size_t>(first) <= static_cast<size_t>(perArea_) - count;
    }
    void readUnlocked(int area, int first, std::span<Value> values) const
    {
        // Registers before 0 or past the area read as 0; those inside come from one checked range.
        std::ranges::fill(values, Value{0});
        const size_t before = first < 0 ? static_cast<size_t>(-static_cast<int64_t>(first)) : 0;
        if (before >= values.size())
            return;
        const auto from = cells(area, static_cast<int64_t>(first) + static_cast<int64_t>(before), values.size() - before);
        for (size_t i = 0; i < from.size(); ++i)
            values[before + i] = from.load(i);
    }
    size_t offset(int area, int index) const { return static_cast<size_t>(area) * perArea_ + static_cast<size_t>(index); }
    std::atomic_ref<Value> cell(int area, int index) const { return std::atomic_ref<Value>(cells_[offset(area, index)]); }

    static_assert(std::atomic_ref<Value>::is_always_lock_free);
    int perArea_;
    std::unique_ptr<Value[], typename ZeroedCells<Value>::Free> cells_;
    // Per cell, the generation that counts its last change; per group of cells, the newest of those.
    std::unique_ptr<uint64_t[], typename ZeroedCells<uint64_t>::Free> stamps_;
    size_t groupsPerArea_;
    std::unique_ptr<uint64_t[], typename ZeroedCells<uint64_t>::Free> groupStamps_;
    mutable std::mutex blockMutex_;
    std::vector<Hold> holds_;   // under blockMutex_
    mutable std::atomic<bool> marked_{false};
    // A thread's own byte: its address tells the threads apart at the cost of one instruction.
    static inline thread_local char threadMark = 0;
    mutable std::atomic<const void *> reader_{nullptr};
    mutable std::atomic<bool> onlyReader_{true};
    mutable std::atomic<uint64_t> generation_{0};
    HoldClock::time_point (*clock_)() = &HoldClock::now;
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
