/*
 * Keeps the set of paths whose last noted write failed, so that only a path entering the set or
 * leaving it yields a change to report.
 */
#include "records/record_file/append_watch.h"

namespace records {

std::optional<AppendChange> AppendWatch::note(const std::string &path, const std::optional<RecordFileError> &error)
{
    if (error) {
        if (!failing_.insert(path).second)
            return std::nullopt;
        return AppendChange{AppendChange::Kind::Failed, path, error->text, error->chineseText};
    }
    if (failing_.erase(path) == 0)
        return std::nullopt;
    return AppendChange{AppendChange::Kind::Recovered, path, {}, {}};
}

} // namespace records
