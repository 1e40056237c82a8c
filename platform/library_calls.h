// A system library opened at its first use instead of at the program's start: each one a program
// links costs its start-up the loading of the library and of everything the library needs, and
// the features behind a few of them (label printing, workbook export) may never be used in a run.
#pragma once

#include <QLibrary>
#include <QString>

#include <expected>
#include <mutex>

namespace platform {

// The calls of one library, found by name when the first of them is wanted. `Calls` is a struct of
// function pointers that `bind` fills through `find`; a library or a call that is missing is a
// reason, never a crash.
template <typename Calls>
class LibraryCalls {
public:
    // `name` and `version` as the dynamic linker knows them: "cups", 2 for libcups.so.2.
    using Binder = bool (*)(Calls &, QLibrary &);
    LibraryCalls(const char *name, int version, Binder bind) : name_(name), version_(version), bind_(bind) {}

    // Opens the library once; the calls, or why they cannot be had, the same answer every time.
    std::expected<const Calls *, QString> get()
    {
        std::call_once(once_, [this] { open(); });
        if (!reason_.isEmpty())
            return std::unexpected(reason_);
        return &calls_;
    }

private:
    void open()
    {
        library_.setFileNameAndVersion(QString::fromLatin1(name_), version_);
        if (!library_.load()) {
            reason_ = library_.errorString();
            return;
        }
        if (!bind_(calls_, library_))
            reason_ = QStringLiteral("lib%1.so.%2: %3").arg(QString::fromLatin1(name_)).arg(version_).arg(library_.errorString());
    }

    const char *name_;
    int version_;
    Binder bind_;
    std::once_flag once_;
    QLibrary library_;
    Calls calls_{};
    QString reason_;
};

// Sets `call` to the library's function of that name; false when it has none.
template <typename F>
bool findCall(QLibrary &library, F *&call, const char *name)
{
    call = reinterpret_cast<F *>(library.resolve(name));
    return call != nullptr;
}

} // namespace platform
