// What a download hands to the main window to carry out there, in the order it was issued.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace tcp_download {

enum class Language : uint8_t { Chinese, English };

struct StatusText {          // status panel 0; UTF-8
    std::string text;
    bool operator==(const StatusText &) const = default;
};
struct ProgressRange {       // the progress bar's maximum and position at once
    int64_t maximum = 100;
    int64_t position = 0;
    bool operator==(const ProgressRange &) const = default;
};
struct ProgressPosition {
    int64_t position = 0;
    bool operator==(const ProgressPosition &) const = default;
};
struct EnableDownload {      // the Download button
    bool operator==(const EnableDownload &) const = default;
};
struct WarningBox {          // owned by the main window
    std::string caption;
    std::string text;
    bool operator==(const WarningBox &) const = default;
};
struct StartCloseTimer {     // the one-shot that closes the program
    bool operator==(const StartCloseTimer &) const = default;
};

using WindowChange = std::variant<StatusText, ProgressRange, ProgressPosition, EnableDownload, WarningBox,
                                  StartCloseTimer>;

} // namespace tcp_download
