// Tells when a record file's writes start failing and when they work again, so that a full disk or
// a missing folder is reported once rather than lost in silence or repeated every second.
#pragma once

#include "records/record_file/record_file_error.h"

#include <optional>
#include <set>
#include <string>

namespace records {

struct AppendChange {
    enum class Kind { Failed, Recovered } kind = Kind::Failed;
    std::string path;
    // The failure's text, English and Chinese; empty on recovery.
    std::string reason;
    std::string chineseReason;
};

class AppendWatch {
public:
    // The outcome of one write to path: a change to report, or nullopt while nothing changed.
    std::optional<AppendChange> note(const std::string &path, const std::optional<RecordFileError> &error);
    bool failing(const std::string &path) const { return failing_.contains(path); }

private:
    std::set<std::string> failing_;
};

} // namespace records
