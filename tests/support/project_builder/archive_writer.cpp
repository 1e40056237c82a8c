// The project archive: a 7z archive of the members, all in its root, written with libarchive.
#include "tests/support/project_builder/package.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace project_builder {

namespace {

// Every member gets the same time, so that the same project makes the same archive.
constexpr time_t kMemberTime = 1704067200;   // 2024-01-01

// Lets unique_ptr free the archive on every return path, the early failures included.
struct ArchiveFree {
    void operator()(archive *a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};

// Copies libarchive's message into the result, so the text outlives the writer that is freed as
// the caller returns. The message pointer may be null when no error text was set.
std::string failure(archive *a, const std::string &step)
{
    const char *text = archive_error_string(a);
    return step + ": " + (text ? text : "unknown error");
}

} // namespace

// Returns an empty string on success, otherwise the failed step and its reason. Anything but
// ARCHIVE_OK, even a mere warning, ends the writing.
std::string WriteArchive(const std::string &path, const std::vector<Member> &members)
{
    std::unique_ptr<archive, ArchiveFree> writer(archive_write_new());
    if (!writer)
        return "no archive writer";
    if (archive_write_set_format_7zip(writer.get()) != ARCHIVE_OK)
        return failure(writer.get(), "7z format");
    if (archive_write_open_filename(writer.get(), path.c_str()) != ARCHIVE_OK)
        return failure(writer.get(), "open " + path);
    for (const Member &m : members) {
        std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
        archive_entry_set_pathname_utf8(entry.get(), m.name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_mtime(entry.get(), kMemberTime, 0);
        // The size has to be known before the header is written, as libarchive takes no more data
        // for the entry than it declares.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(m.bytes.size()));
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK)
            return failure(writer.get(), m.name);
        // An empty member is complete with its header alone. For others a short count is a failure
        // too, not just a negative result.
        if (!m.bytes.empty()
            && archive_write_data(writer.get(), m.bytes.data(), m.bytes.size()) != static_cast<la_ssize_t>(m.bytes.size()))
            return failure(writer.get(), m.name);
    }
    // Closed explicitly because the 7z format is finished only here; the deleter would do it as
    // well, but would drop the error.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return failure(writer.get(), "close " + path);
    return {};
}

} // namespace project_builder
