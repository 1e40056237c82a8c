// The extraction itself: libarchive reads, this file writes, never outside the output folder.
#include "outside/sevenzip/member_rules.h"
#include "outside/sevenzip/sevenzip.h"

#include <QDir>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <algorithm>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace outside::sevenzip {

namespace {

// The matching deleter releases the reader on every way out of a function; archive_read_free also
// closes the archive file if it is still open.
struct ArchiveFree {
    void operator()(archive *a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// A descriptor that is closed on every path.
class Descriptor {
public:
    Descriptor() = default;
    // Takes over the descriptor, so nobody else may close it. A failed call's -1 may be passed in
    // as it is; valid() then reports false.
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // Swapping hands the old descriptor to the moved-from object, which closes it when it goes out
    // of scope. In openFolder this is how the parent folder is closed once the walk has stepped
    // into its child.
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The 7z format stores names as UTF-16; libarchive hands them out through the thread's character
// set, which must therefore be UTF-8 for the time of the extraction, whatever the process uses.
class Utf8ThreadLocale {
public:
    // If the locale cannot be made, the thread keeps the one it has, and the destructor then has
    // nothing to undo.
    Utf8ThreadLocale()
    {
        utf8_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8_)
            previous_ = ::uselocale(utf8_);
    }
    // The thread must leave the locale before it is freed, since freeing one that is still in use
    // is undefined.
    ~Utf8ThreadLocale()
    {
        if (!utf8_)
            return;
        ::uselocale(previous_);
        ::freelocale(utf8_);
    }
    Utf8ThreadLocale(const Utf8ThreadLocale &) = delete;
    Utf8ThreadLocale &operator=(const Utf8ThreadLocale &) = delete;

private:
    locale_t utf8_ = static_cast<locale_t>(nullptr);
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// libarchive leaves some damaged archives without a text; its errno, or what the failure itself
// says, is still more than "unknown error".
QString errorText(archive *a)
{
    if (const char *text = archive_error_string(a))
        return QString::fromUtf8(text);
    if (const int error = archive_errno(a); error != 0)
        return systemError(error);
    return QStringLiteral("the archive is damaged (the unpacker gave no reason)");
}

// The hard link test comes first because such an entry may carry an ordinary file type and would
// otherwise pass as a file.
MemberKind kindOf(archive_entry *entry)
{
    if (archive_entry_hardlink(entry))
        return MemberKind::HardLink;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
        return MemberKind::File;
    case AE_IFDIR:
        return MemberKind::Folder;
    case AE_IFLNK:
        return MemberKind::SymbolicLink;
    case AE_IFCHR:
    case AE_IFBLK:
    case AE_IFIFO:
    case AE_IFSOCK:
        return MemberKind::Device;
    default:
        return MemberKind::Unknown;
    }
}

// A warning still gives a header, perhaps one whose name could not be converted.
bool headerRead(int status)
{
    return status == ARCHIVE_OK || status == ARCHIVE_WARN;
}

// Enables the 7z format alone, so any other kind of archive fails to open. On failure the result
// is null and *error holds the reason, which has to be copied out of the reader before the return
// frees it.
ArchivePtr openArchive(const QString &path, QString *error)
{
    ArchivePtr reader(archive_read_new());
    if (!reader) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    archive_read_support_format_7zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK) {
        *error = errorText(reader.get());
        return nullptr;
    }
    return reader;
}

// A member as the extraction sees it, name already checked.
struct Member {
    // The name as the archive stores it, kept whole for CheckMember and the messages; steps holds
    // the same path split, without separators or "." steps.
    QString name;
    QStringList steps;
    MemberKind kind = MemberKind::Unknown;
    Refusal refusal = Refusal::None;
};

// One extraction, in two passes over the archive: countSelectedBytes adds up and checks the
// limits, then extractAll writes. A failing member is recorded and the next one tried; aborted_ or
// an unreadable header ends the pass. It keeps references to the job and the callback, which must
// outlive it, and run() moves the report out, so an object serves for a single run.
class Extraction {
public:
    Extraction(const ExtractJob &job, const ProgressCallback &progress) : job_(job), progress_(progress) {}

    ExtractReport run()
    {
        // Must be in place before either pass, because decide() asks for member names in both.
        Utf8ThreadLocale utf8;
        addLine(QStringLiteral("Unpacking ") + job_.archive + QStringLiteral(" into ") + job_.outputFolder);
        if (countSelectedBytes() && openOutputFolder())
            extractAll();
        // Runs even when counting or opening failed, so that the report still gets its closing
        // line.
        finish();
        return std::move(report_);
    }

private:
    // A member is taken when a mask selects it; a taken member that may not be written is refused.
    enum class Decision { Skip, Take, Refuse, Unreadable };

    // Both passes decide through this method, so the members counted are chosen by the same rules
    // as the members written. The masks come before CheckMember: a forbidden member that no mask
    // selects is skipped silently instead of being reported as refused.
    Decision decide(archive_entry *entry, Member *member) const
    {
        const char *utf8 = archive_entry_pathname_utf8(entry);
        if (!utf8)
            return Decision::Unreadable;
        member->name = QString::fromUtf8(utf8);
        member->steps = SplitPath(member->name);
        member->kind = kindOf(entry);
        if (member->steps.isEmpty())
            return Decision::Skip;   // the archive's own root, "./"
        if (!AnyMaskSelects(job_.masks, member->steps))
            return Decision::Skip;
        member->refusal = CheckMember(member->name, member->kind);
        return member->refusal == Refusal::None ? Decision::Take : Decision::Refuse;
    }

    // A first pass over the headers gives the progress its total; 7z keeps all headers together,
    // so this reads no member data.
    bool countSelectedBytes()
    {
        QString error;
        ArchivePtr reader = openArchive(job_.archive, &error);
        if (!reader) {
            fail(QStringLiteral("cannot open ") + job_.archive + QStringLiteral(": ") + error);
            return false;
        }
        archive_entry *entry = nullptr;
        int status = ARCHIVE_OK;
        uint64_t members = 0;
        while (headerRead(status = archive_read_next_header(reader.get(), &entry))) {
            Member member;
            // Refused and unreadable members are left for the second pass to report; reporting
            // them here too would count them twice.
            if (decide(entry, &member) != Decision::Take)
                continue;
            ++members;
            // A negative size is taken as 0, since the cast to unsigned would turn it into a huge
            // total.
            if (member.kind == MemberKind::File)
                progressRecord_.total += static_cast<uint64_t>(std::max<la_int64_t>(0, archive_entry_size(entry)));
        }
        // The loop ends at the first status that is not a readable header. Anything but the
        // regular end means the headers are damaged, and the extraction stops before the output
        // folder is touched.
        if (status != ARCHIVE_EOF) {
            fail(QStringLiteral("damaged archive ") + job_.archive + QStringLiteral(": ") + errorText(reader.get()));
            return false;
        }
        // Refused before anything is written, so a hostile archive leaves the folder as it was.
        if (members > job_.limits.maxMembers) {
            fail(QStringLiteral("the archive holds %1 members, more than the %2 allowed").arg(members).arg(job_.limits.maxMembers));
            return false;
        }
        if (progressRecord_.total > job_.limits.maxBytes) {
            fail(QStringLiteral("the archive unpacks to %1 bytes, more than the %2 allowed")
                     .arg(progressRecord_.total)
                     .arg(job_.limits.maxBytes));
            return false;
        }
        return true;
    }

    bool openOutputFolder()
    {
        // The result can be ignored because the open below decides: it succeeds for a folder that
        // already existed and fails if none could be made.
        QDir().mkpath(job_.outputFolder);
        // This descriptor is the root of all later writing; files and folders are reached relative
        // to it, not by joining path strings. O_DIRECTORY makes the call fail when the path names
        // a file.
        output_ = Descriptor(::open(QFile::encodeName(job_.outputFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!output_.valid()) {
            fail(QStringLiteral("cannot open the output folder ") + job_.outputFolder + QStringLiteral(": ") + systemError(errno));
            return false;
        }
        return true;
    }

    void extractAll()
    {
        QString error;
        // A fresh reader is needed because libarchive reads forward and the counting pass has used
        // up its own.
        ArchivePtr reader = openArchive(job_.archive, &error);
        if (!reader) {
            fail(QStringLiteral("cannot open ") + job_.archive + QStringLiteral(": ") + error);
            return;
        }
        archive_entry *entry = nullptr;
        int status = ARCHIVE_OK;
        // Testing aborted_ first keeps the loop from reading another header after a stop. The
        // status then still belongs to the last good header, which is why the check below leaves
        // an aborted run out.
        while (!aborted_ && headerRead(status = archive_read_next_header(reader.get(), &entry)))
            extractEntry(reader.get(), entry);
        if (!aborted_ && status != ARCHIVE_EOF)
            fail(QStringLiteral("damaged archive ") + job_.archive + QStringLiteral(": ") + errorText(reader.get()));
    }

    // Returning without reading the data is fine for skipped, refused and folder members:
    // libarchive passes over unread data when the next header is asked for.
    void extractEntry(archive *reader, archive_entry *entry)
    {
        Member member;
        switch (decide(entry, &member)) {
        case Decision::Skip:
            return;
        case Decision::Unreadable:
            fail(QStringLiteral("a member name cannot be read: ") + errorText(reader));
            return;
        case Decision::Refuse:
            refuse(member);
            return;
        case Decision::Take:
            break;
        }
        // Without kept paths there is no place for a folder, so it is neither created nor counted.
        if (member.kind == MemberKind::Folder) {
            if (job_.command == Command::ExtractKeepingPaths)
                makeFolder(member);
            return;
        }
        writeFile(reader, entry, member);
    }

    // Opens the folder made of the first count steps below the output folder, creating what is
    // missing. No step follows a symbolic link, so nothing planted in the folder can redirect us.
    Descriptor openFolder(const QStringList &steps, qsizetype count, int *error) const
    {
        // The walk closes each folder it leaves, so it starts from a duplicate and output_ stays
        // open for the next member. With count 0 the duplicate itself is the result.
        Descriptor current(::dup(output_.get()));
        if (!current.valid()) {
            *error = errno;
            return {};
        }
        for (qsizetype i = 0; i < count; ++i) {
            const QByteArray name = QFile::encodeName(steps[i]);
            // EEXIST is accepted whatever the existing entry is; the openat that follows fails if
            // it is a file or a symbolic link.
            if (::mkdirat(current.get(), name.constData(), 0777) != 0 && errno != EEXIST) {
                *error = errno;
                return {};
            }
            Descriptor next(::openat(current.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!next.valid()) {
                *error = errno;
                return {};
            }
            // For the steps a, b, c.txt and count 2, the first round opens a below the output
            // folder and the second opens b below a; c.txt is never touched here.
            current = std::move(next);
        }
        return current;
    }

    // folders_ counts folder members, including those that already existed, but not the parents
    // that writeFile creates on the way.
    void makeFolder(const Member &member)
    {
        int error = 0;
        if (openFolder(member.steps, member.steps.size(), &error).valid())
            ++folders_;
        else
            fail(QStringLiteral("cannot create ") + member.name + QStringLiteral(": ") + systemError(error));
    }

    void writeFile(archive *reader, archive_entry *entry, const Member &member)
    {
        // With paths kept, docs/a/b.txt has three steps and gives depth 2. Otherwise the depth is
        // 0 and files land directly in the output folder, where a later member replaces an earlier
        // one of the same name. decide() has skipped empty step lists, so the last step exists.
        const qsizetype folderDepth = job_.command == Command::ExtractKeepingPaths ? member.steps.size() - 1 : 0;
        int error = 0;
        const Descriptor folder = openFolder(member.steps, folderDepth, &error);
        if (!folder.valid()) {
            fail(QStringLiteral("cannot create the folder of ") + member.name + QStringLiteral(": ") + systemError(error));
            return;
        }
        // An existing entry is replaced, not written through: it could be a link to elsewhere.
        const QByteArray leaf = QFile::encodeName(member.steps.back());
        ::unlinkat(folder.get(), leaf.constData(), 0);
        // O_EXCL guarantees a newly created file. If the unlink above could not clear the name,
        // for instance because a folder has it, this fails and the member is reported.
        Descriptor file(::openat(folder.get(), leaf.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.valid()) {
            fail(QStringLiteral("cannot write ") + member.name + QStringLiteral(": ") + systemError(errno));
            return;
        }
        // The time is set after the copy, because writing data would change it again. A member
        // that fails or is aborted midway has its partial file removed below.
        if (copyData(reader, file.get(), member)) {
            keepModificationTime(entry, file.get());
            ++files_;
            return;
        }
        ::unlinkat(folder.get(), leaf.constData(), 0);
    }

    // Returns true only at the member's regular end; a member without data gets there at once and
    // leaves an empty file. After false the caller removes the file.
    bool copyData(archive *reader, int fd, const Member &member)
    {
        for (;;) {
            const void *block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int status = archive_read_data_block(reader, &block, &size, &offset);
            if (status == ARCHIVE_EOF)
                return true;
            // A checksum mismatch comes as a warning with the last block: the member is damaged.
            if (status != ARCHIVE_OK) {
                fail(QStringLiteral("damaged data in ") + member.name + QStringLiteral(": ") + errorText(reader));
                return false;
            }
            // The headers' sizes were checked before; the data itself is held to them as well.
            if (progressRecord_.done + size > job_.limits.maxBytes) {
                // done runs across all members, so the limit holds for the whole extraction. With
                // 100 allowed and 90 done, a block of 20 stops it before any of that block is
                // written.
                fail(QStringLiteral("unpacking ") + member.name
                     + QStringLiteral(" passes the %1 bytes allowed; the extraction stops").arg(job_.limits.maxBytes));
                aborted_ = true;
                limitPassed_ = true;
                return false;
            }
            if (!writeAll(fd, static_cast<const char *>(block), size, offset)) {
                fail(QStringLiteral("cannot write ") + member.name + QStringLiteral(": ") + systemError(errno));
                return false;
            }
            // Bytes of a member that fails later stay counted, so the limit covers them too. The
            // closing line quotes this figure only for a run without failures.
            progressRecord_.done += size;
            // The callback is asked after each block written, and false from it ends the run
            // without recording a failure. An unset callback is skipped.
            if (progress_ && !progress_(progressRecord_)) {
                aborted_ = true;
                return false;
            }
        }
    }

    // Repeats until the block is written, since pwrite may take less than asked: if 6 of 10 bytes
    // go out, the next round writes the remaining 4 at offset + 6. An interrupted call is retried,
    // and a result of 0 counts as failure so that the loop cannot spin.
    static bool writeAll(int fd, const char *data, size_t size, la_int64_t offset)
    {
        while (size > 0) {
            const ssize_t written = ::pwrite(fd, data, size, offset);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            size -= static_cast<size_t>(written);
            offset += written;
        }
        return true;
    }

    static void keepModificationTime(archive_entry *entry, int fd)
    {
        if (!archive_entry_mtime_is_set(entry))
            return;
        // The first entry is the access time, which UTIME_OMIT leaves alone. The result of the
        // call is ignored, so a time that cannot be set does not fail the member.
        const timespec times[2] = {{0, UTIME_OMIT}, {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
        ::futimens(fd, times);
    }

    void refuse(const Member &member)
    {
        const QString reason = RefusalText(member.refusal);
        // The count goes on past the list limit, so it may exceed the length of the lists. Name
        // and reason are added together and share an index.
        if (++report_.refusedCount <= kRefusedListLimit) {
            report_.refusedMembers << member.name;
            report_.refusedReasons << reason;
        }
        ++failures_;
        addLine(QStringLiteral("ERROR: refused ") + member.name + QStringLiteral(": ") + reason);
    }

    // Only records the failure; callers must return or set aborted_ themselves. failures_ goes on
    // counting when the list is full.
    void fail(const QString &text)
    {
        ++failures_;
        if (report_.failures.size() < kRefusedListLimit)
            report_.failures << text;
        addLine(QStringLiteral("ERROR: ") + text);
    }

    // Detail lines stop short of the limit so that the closing line always fits.
    void addLine(const QString &line)
    {
        // The 1 is for the newline. A line that does not fit is dropped whole, though a shorter
        // one after it may still go in.
        if (report_.text.size() + line.size() + 1 > kReportLimit - 200)
            return;
        report_.text += line + QLatin1Char('\n');
    }

    // Writes straight to the text, past addLine's limit check, using the room kept free there. An
    // abort by the callback outranks earlier failures, while a passed limit has gone through
    // fail() and so ends in the failure count.
    void finish()
    {
        // A limit passed is an error of the archive, not an abort by the owner.
        if (aborted_ && !limitPassed_) {
            report_.text += QStringLiteral("Operation aborted\n");
            return;
        }
        if (failures_ > 0) {
            report_.text += QStringLiteral("ERROR: %1 failures\n").arg(failures_);
            return;
        }
        report_.text += QStringLiteral("Unpacked %1 files, %2 folders, %3 bytes\n")
                            .arg(files_)
                            .arg(folders_)
                            .arg(progressRecord_.done);
    }

    const ExtractJob &job_;
    const ProgressCallback &progress_;
    ExtractReport report_;
    // The first pass fills total and the second advances done.
    ProgressRecord progressRecord_;
    Descriptor output_;
    int files_ = 0;
    int folders_ = 0;
    int failures_ = 0;
    bool aborted_ = false;
    // Set only together with aborted_, to tell a passed limit from a stop asked for by the
    // callback.
    bool limitPassed_ = false;
};

} // namespace

ExtractReport SevenZip(const ExtractJob &job, const ProgressCallback &progress)
{
    return Extraction(job, progress).run();
}

} // namespace outside::sevenzip
