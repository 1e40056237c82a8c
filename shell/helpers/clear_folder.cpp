#include "shell/helpers/clear_folder.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace fs = std::filesystem;

namespace {

// A descriptor closed on every path.
class FolderFd {
public:
    explicit FolderFd(int fd) : fd_(fd) {}
    ~FolderFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderFd(const FolderFd &) = delete;
    FolderFd &operator=(const FolderFd &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Each level below holds one descriptor while it is emptied; a tree this deep was not made by
// our own unpacking, whose member paths are bounded far below it.
constexpr int kMaxDepth = 512;

std::vector<std::string> entryNames(int folder)
{
    std::vector<std::string> names;
    const int listing = ::dup(folder);
    if (listing < 0)
        return names;
    DIR *dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

// Works relative to the folder's descriptor, never by whole paths: a tree deeper than the path
// limit, which unpacking step by step can leave, is emptied as well as any other.
bool clearEntries(int folder, uint8_t flags, int depth, std::span<const std::string> keep = {})
{
    bool allGone = true;
    for (const std::string &name : entryNames(folder)) {
        if (std::find(keep.begin(), keep.end(), name) != keep.end())
            continue;
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            allGone = false;
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            if (!(flags & 1) || depth >= kMaxDepth) {
                allGone = false;
                continue;
            }
            const FolderFd child(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.get() < 0 || !clearEntries(child.get(), 1, depth + 1))
                allGone = false;
            if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
                allGone = false;
            continue;
        }
        // Files, links (to anything), sockets and the rest are removed as entries of this folder.
        if (::unlinkat(folder, name.c_str(), 0) != 0)
            allGone = false;
    }
    return allGone;
}

// The folder's names beneath the root, by their text alone; empty when it is not beneath it.
std::vector<std::string> namesBeneath(const fs::path &folder, const fs::path &root)
{
    std::error_code ec;
    const fs::path inner = fs::absolute(folder, ec).lexically_normal();
    const fs::path outer = fs::absolute(root, ec).lexically_normal();
    if (ec)
        return {};
    std::vector<std::string> names;
    const fs::path relative = inner.lexically_relative(outer);
    for (const fs::path &part : relative) {
        const std::string name = part.string();
        if (name == "..")
            return {};
        if (!name.empty() && name != ".")
            names.push_back(name);
    }
    return names;
}

// Opens root/names... one level at a time, refusing a link at any level; with Make, missing
// levels are made 0700 on the way.
enum class Missing { Refuse, Make };
int openBeneath(const fs::path &root, const std::vector<std::string> &names, Missing missing)
{
    int current = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string &name : names) {
        if (current < 0)
            return -1;
        const FolderFd parent(current);
        if (missing == Missing::Make && ::mkdirat(parent.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
            return -1;
        current = ::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return current;
}

} // namespace

bool IsPlainFolderUnder(const fs::path &folder, const fs::path &root)
{
    const std::vector<std::string> names = namesBeneath(folder, root);
    if (names.empty())
        return false;
    const FolderFd opened(openBeneath(root, names, Missing::Refuse));
    return opened.get() >= 0;
}

bool MakePrivateFolder(const fs::path &folder, const fs::path &root)
{
    const std::vector<std::string> names = namesBeneath(folder, root);
    if (names.empty())
        return false;
    const FolderFd opened(openBeneath(root, names, Missing::Make));
    return opened.get() >= 0 && ::fchmod(opened.get(), 0700) == 0;
}

bool ClearFolder(const fs::path &folder, uint8_t flags, const fs::path &root)
{
    return ClearFolderExcept(folder, flags, root, {});
}

bool ClearFolderExcept(const fs::path &folder, uint8_t flags, const fs::path &root, std::span<const std::string> keep)
{
    if (folder.empty() || root.empty())
        return false;
    // A run folder made a link to another folder would have that folder emptied.
    const std::vector<std::string> names = namesBeneath(folder, root);
    if (names.empty())
        return false;
    const FolderFd opened(openBeneath(root, names, Missing::Refuse));
    if (opened.get() < 0)
        return false;
    return clearEntries(opened.get(), flags, 0, keep);
}

} // namespace shell
