#pragma once
// The services the page does not serve yet, kept together: each one says so where the user meets it (a
// notice over the page) and in the log, and none pretends to have done its work.
#include <functional>
#include <string>

#include "backends/web/web_music.h"
#include "platform/android.h"
#include "platform/log.h"

namespace quorane::backend {

// Shows a short line over the page for a few seconds.
void showPageNotice(const std::string& text);

class ConsoleLog final : public platform::Log {
public:
    void line(const std::string& text) override;
};

// The Android bridge's calls a screen makes that the page serves: sharing a text (`share` says whether
// anything took it), and the background music service (`PageMusic`).
class NoAndroid final : public platform::AndroidInterop {
public:
    using Share = std::function<bool(const std::string& title, const std::string& text)>;
    NoAndroid(Share share, PageMusic& music) : share_(std::move(share)), music_(music) {}
    Result<void> callStatic(const std::string& className, const std::string& method,
                            const std::vector<platform::JavaArg>&) override;
    Result<std::unique_ptr<platform::JavaObject>> construct(const std::string& className,
                                                            const std::vector<platform::JavaArg>&) override;
    Result<std::unique_ptr<platform::JavaObject>> currentActivity() override { return music_.activity(); }
    void setReceiver(const std::string&, Receiver) override {}
    void clearReceiver(const std::string&) override {}

private:
    Share share_;
    PageMusic& music_;
};

}  // namespace quorane::backend
