#pragma once
// System services: open an address, quit, display sleep, vibration, sharing, the environment.
#include <functional>
#include <optional>
#include <string>

namespace quorane::platform {

inline constexpr int kSleepNever = -1;

class System {
public:
    virtual ~System() = default;
    virtual void openUrl(const std::string& url) = 0;
    // Opens the address and tells, later and on the main thread, whether something took it.
    virtual void openAddress(const std::string& url, std::function<void(bool opened)> done) {
        openUrl(url);
        if (done) done(true);
    }
    // Puts the text on the clipboard; false when there is none to put it on.
    virtual bool copyText(const std::string& text) {
        (void)text;
        return false;
    }
    virtual void quit() = 0;
    virtual void setSleepTimeout(int seconds) = 0;  // kSleepNever: keep the display awake
    virtual void vibrate() = 0;
    virtual void shareText(const std::string& title, const std::string& text) = 0;
    // A setting of the app's environment (an environment variable), or nothing when it is not set.
    virtual std::optional<std::string> environment(const std::string& /*name*/) const { return std::nullopt; }
};

}  // namespace quorane::platform
