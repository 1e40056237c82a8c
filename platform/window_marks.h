// Finding another program's window by class and caption: a lock file held for the life of the process.
#pragma once

#include "platform/write_failure.h"

#include <QString>
#include <memory>
#include <optional>

namespace platform {

// A mark that could not even be opened or locked: a read-only or foreign machine root, a planted
// link. Not the same as a mark another copy holds, which is no fault at all.
using MarkFailure = WriteFailure;

// "cannot write <path>: <reason>" in the interface language.
inline QString markFailureText(const MarkFailure &failure, bool chinese) { return writeFailureText(failure, chinese); }

// While a WindowMark lives, its class and caption count as a window that exists. The kernel lock
// goes with the process, so a mark left by a crashed process does not count.
class WindowMark {
public:
    // Takes the mark when nobody holds it; empty when a live process already does, or when the
    // mark cannot be written, which failure (when given) then tells.
    static std::unique_ptr<WindowMark> acquire(const QString &windowClass, const QString &caption,
                                               std::optional<MarkFailure> *failure = nullptr);
    // True when a live process holds the mark.
    static bool exists(const QString &windowClass, const QString &caption);
    // The process that holds the mark, as it wrote itself into the mark; none when nobody does.
    static std::optional<long long> holder(const QString &windowClass, const QString &caption);

    ~WindowMark();
    WindowMark(const WindowMark &) = delete;
    WindowMark &operator=(const WindowMark &) = delete;

private:
    explicit WindowMark(int fd) : fd_(fd) {}
    int fd_;
};

// The first number 1..limit whose mark ("class", "n") this process could take, with the mark;
// number 0 and no mark when every one is held by a live process, or when a mark could not be
// written, which failure then tells.
struct NumberedMark {
    int number = 0;
    std::unique_ptr<WindowMark> mark;
    std::optional<MarkFailure> failure;
};
NumberedMark acquireFirstFreeNumber(const QString &windowClass, int limit);

} // namespace platform
