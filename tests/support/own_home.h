// Gives the test process a HOME and an XDG_RUNTIME_DIR of its own, removed when it ends. ctest runs
// one test per process, many at once: whatever a test, the programs it starts or a library under
// them keeps in the user's folders (settings, sockets, caches) then never meets another test's.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

class OwnHome {
public:
    OwnHome()
    {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "zemlor-test-XXXXXX").string();
        if (error || ::mkdtemp(pattern.data()) == nullptr)
            return;
        folder_ = pattern;
        const std::filesystem::path home = folder_ / "home";
        const std::filesystem::path runtime = folder_ / "runtime";
        std::filesystem::create_directory(home, error);
        std::filesystem::create_directory(runtime, error);
        // The runtime folder must be the user's alone, or Qt refuses it.
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, error);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            ::unsetenv(name);
    }
    ~OwnHome()
    {
        std::error_code error;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, error);
    }
    OwnHome(const OwnHome &) = delete;
    OwnHome &operator=(const OwnHome &) = delete;

private:
    std::filesystem::path folder_;
};

} // namespace test_support
