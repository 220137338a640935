#pragma once
// The services the page does not serve yet, kept together: each one says so where the user meets it (a
// notice over the page) and in the log, and none pretends to have done its work. Sounds stay silent,
// downloads fail as if offline, reminders and pickers are not offered.
#include <string>

#include "platform/android.h"
#include "platform/audio.h"
#include "platform/file_handling.h"
#include "platform/file_picker.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/permissions.h"
#include "platform/photo_loader.h"
#include "platform/push.h"
#include "platform/system.h"

namespace quorane::backend {

// Shows a short line over the page for a few seconds.
void showPageNotice(const std::string& text);

class ConsoleLog final : public platform::Log {
public:
    void line(const std::string& text) override;
};

class SilentAudio final : public platform::Audio {
public:
    std::unique_ptr<platform::AudioPlayer> createPlayer(const std::string& name) override;
    platform::ClipHandle builtinClip(const std::string& name) override;
    std::shared_ptr<platform::ClipLoad> loadFile(const std::string& url) override;
    std::vector<float> samples(const platform::ClipHandle&) override { return {}; }
};

class OfflineHttp final : public platform::Http {
public:
    using platform::Http::get;
    std::shared_ptr<platform::HttpRequest> get(const std::string& url, const platform::HttpOptions& options) override;
};

class PageNotifications final : public platform::Notifications {
public:
    explicit PageNotifications(platform::Log& log) : log_(log) {}
    void registerChannel(const platform::NotificationChannel&) override {}
    int send(const platform::Notification& notification, const std::string& channelId) override;
    void cancelAll() override {}
    void cancelTagged(const std::string&) override {}

private:
    platform::Log& log_;
    int next_ = 1;
};

class PagePermissions final : public platform::Permissions {
public:
    bool has(const std::string&) const override { return false; }
    void request(const std::string& permission) override;
};

// Opening addresses, sharing and the clipboard go through the browser; there is nothing to quit.
class PageSystem final : public platform::System, public platform::Push {
public:
    explicit PageSystem(platform::Log& log) : log_(log) {}
    void openUrl(const std::string& url) override;
    bool copyText(const std::string& text) override;
    void quit() override {}
    void setSleepTimeout(int) override {}
    void vibrate() override;
    void shareText(const std::string& title, const std::string& text) override;
    void initialize(const std::string&) override { log_.line("push messages are not received in the browser"); }

private:
    platform::Log& log_;
};

class NoAndroid final : public platform::AndroidInterop {
public:
    Result<void> callStatic(const std::string& className, const std::string& method,
                            const std::vector<platform::JavaArg>&) override;
    Result<std::unique_ptr<platform::JavaObject>> construct(const std::string& className,
                                                            const std::vector<platform::JavaArg>&) override;
    void setReceiver(const std::string&, Receiver) override {}
    void clearReceiver(const std::string&) override {}
};

class UnservedPicker final : public platform::FilePicker {
public:
    void pickFile(const std::string&, std::function<void(std::optional<std::string>)> done) override;
    void pickFileOfTypes(const std::string&, const std::vector<std::string>&,
                         std::function<void(std::optional<std::string>)> done) override;
    void pickSaveFile(const std::string&, const std::string&,
                      std::function<void(std::optional<std::string>)> done) override;
};

class UnservedFileHandling final : public platform::FileHandling {
public:
    void requestStorageWritePermission() override {}
    void savePicture(platform::PictureHandle, const std::string&, const std::string&,
                     std::function<void(Result<void>)> done) override;
};

class UnservedPhotos final : public platform::PhotoLoader {
public:
    void load(const std::string& path, int side, std::function<void(Result<platform::PictureHandle>)> done) override;
    void cancelAll() override {}
    void forget(const std::string&) override {}
};

}  // namespace quorane::backend
