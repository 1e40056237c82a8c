// The desktop's font configuration, read on a thread of its own while the program starts.
#pragma once

#include <thread>

namespace platform {

// The first text a window measures makes the font database read the system's font configuration
// and caches (fontconfig), several milliseconds on the main thread. Made before QApplication, this
// reads them beside Qt's own start; waited for before the first window is made, so that the two
// never read them at once, which would only do the work twice.
class FontConfigurationLoad {
public:
    FontConfigurationLoad();
    ~FontConfigurationLoad();
    FontConfigurationLoad(const FontConfigurationLoad &) = delete;
    FontConfigurationLoad &operator=(const FontConfigurationLoad &) = delete;

    void wait();

private:
    std::thread thread_;
};

} // namespace platform
