#include "shell/helpers/clear_folder.h"

#include <system_error>

namespace shell {

namespace fs = std::filesystem;

namespace {

bool isWithin(const fs::path &inner, const fs::path &outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue; // a trailing separator
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

bool clearEntries(const fs::path &folder, uint8_t flags)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return false;
    bool allGone = true;
    for (const fs::directory_entry &entry : it) {
        const fs::file_status status = entry.symlink_status(ec);
        if (ec) {
            allGone = false;
            continue;
        }
        if (fs::is_directory(status)) {
            if (!(flags & 1)) {
                allGone = false;
                continue;
            }
            if (!clearEntries(entry.path(), 1))
                allGone = false;
            if (!fs::remove(entry.path(), ec) || ec)
                allGone = false;
            continue;
        }
        // Files, links (to anything), sockets and the rest are removed as entries of this folder.
        if (!fs::remove(entry.path(), ec) || ec)
            allGone = false;
    }
    return allGone;
}

} // namespace

bool ClearFolder(const fs::path &folder, uint8_t flags, const fs::path &root)
{
    if (folder.empty() || root.empty())
        return false;
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec)
        return false;
    const fs::path base = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec || target == base || !isWithin(target, base))
        return false;
    if (!fs::is_directory(fs::symlink_status(target, ec)))
        return false;
    return clearEntries(target, flags);
}

} // namespace shell
