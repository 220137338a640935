#pragma once
// System services: open an address, quit, display sleep, vibration, culture data.
#include <string>

namespace quorane::platform {

inline constexpr int kSleepNever = -1;

class System {
public:
    virtual ~System() = default;
    virtual void openUrl(const std::string& url) = 0;
    virtual void quit() = 0;
    virtual void setSleepTimeout(int seconds) = 0;  // kSleepNever: keep the display awake
    virtual void vibrate() = 0;
    virtual void shareText(const std::string& title, const std::string& text) = 0;
};

}  // namespace quorane::platform
