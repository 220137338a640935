#pragma once
// The system services of the page: addresses open in a new tab (http and https only), the clipboard, the
// browser's share sheet (with the clipboard besides, or alone where there is no sheet), vibration, the
// screen kept awake, and the environment: the settings the site's host gives beside the page. There is
// nothing to quit, and push messages do not reach a page.
#include <functional>
#include <optional>
#include <string>

#include "platform/log.h"
#include "platform/push.h"
#include "platform/system.h"

namespace quorane::backend {

class PageSystem final : public platform::System, public platform::Push {
public:
    explicit PageSystem(platform::Log& log) : log_(log) {}

    void openUrl(const std::string& url) override;
    void openAddress(const std::string& url, std::function<void(bool opened)> done) override;
    // True once the text is on the clipboard or on its way there (the browser's clipboard answers later, and
    // the page says so over the app when it refuses).
    bool copyText(const std::string& text) override;
    void quit() override {}
    void setSleepTimeout(int seconds) override;
    void vibrate() override;
    void shareText(const std::string& title, const std::string& text) override;
    // As shareText; false when neither a share sheet nor the clipboard took the text.
    bool share(const std::string& title, const std::string& text);
    std::optional<std::string> environment(const std::string& name) const override;

    void initialize(const std::string&) override { log_.line("push messages are not received in the browser"); }

private:
    platform::Log& log_;
};

}  // namespace quorane::backend
