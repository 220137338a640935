#include "backends/web/unserved_services.h"

#include <emscripten.h>

namespace quorane::backend {
namespace {

EM_JS(void, quoraneNotice, (const char* text), { Module.quorane.notice(UTF8ToString(text)); });
EM_JS(void, quoraneConsole, (const char* text), { console.log('quorane: ' + UTF8ToString(text)); });
EM_JS(void, quoraneOpen, (const char* url), {
    const u = UTF8ToString(url);
    if (/^(https?:|mailto:)/i.test(u)) window.open(u, '_blank', 'noopener');
});
EM_JS(int, quoraneCopy, (const char* text), {
    if (!navigator.clipboard) return 0;
    navigator.clipboard.writeText(UTF8ToString(text)).catch(() => {});
    return 1;
});
EM_JS(void, quoraneVibrate, (), { if (navigator.vibrate) navigator.vibrate(60); });
EM_JS(int, quoraneShare, (const char* title, const char* text), {
    if (!navigator.share) return 0;
    navigator.share({title: UTF8ToString(title), text: UTF8ToString(text)}).catch(() => {});
    return 1;
});

constexpr const char* kNotYet = "Ainda não disponível no navegador";

class SilentPlayer final : public platform::AudioPlayer {
public:
    void setClip(platform::ClipHandle clip) override { clip_ = std::move(clip); }
    platform::ClipHandle clip() const override { return clip_; }
    void play() override {}
    void pause() override {}
    void unPause() override {}
    void stop() override {}
    void setVolume(float volume) override { volume_ = volume; }
    float volume() const override { return volume_; }
    void setMute(bool mute) override { mute_ = mute; }
    bool mute() const override { return mute_; }
    void setLoop(bool loop) override { loop_ = loop; }
    bool loop() const override { return loop_; }
    bool isPlaying() const override { return false; }

private:
    platform::ClipHandle clip_;
    float volume_ = 1;
    bool mute_ = false, loop_ = false;
};

class FailedClipLoad final : public platform::ClipLoad {
public:
    bool done() const override { return true; }
    platform::ClipHandle clip() const override { return nullptr; }
    std::string error() const override { return "sounds are not played in the browser yet"; }
};

class OfflineRequest final : public platform::HttpRequest {
public:
    bool done() const override { return true; }
    platform::HttpResult result() const override { return platform::HttpResult::ConnectionError; }
    long status() const override { return 0; }
    const platform::Bytes& body() const override { return body_; }
    std::string contentType() const override { return {}; }
    std::string error() const override { return "downloads are not made from the browser yet"; }
    double progress() const override { return 0; }

private:
    platform::Bytes body_;
};

}  // namespace

void showPageNotice(const std::string& text) { quoraneNotice(text.c_str()); }

void ConsoleLog::line(const std::string& text) { quoraneConsole(text.c_str()); }

std::unique_ptr<platform::AudioPlayer> SilentAudio::createPlayer(const std::string&) {
    return std::make_unique<SilentPlayer>();
}

platform::ClipHandle SilentAudio::builtinClip(const std::string&) { return nullptr; }

std::shared_ptr<platform::ClipLoad> SilentAudio::loadFile(const std::string&) {
    showPageNotice(std::string(kNotYet) + ": sons");
    return std::make_shared<FailedClipLoad>();
}

std::shared_ptr<platform::HttpRequest> OfflineHttp::get(const std::string&, const platform::HttpOptions&) {
    return std::make_shared<OfflineRequest>();
}

int PageNotifications::send(const platform::Notification& notification, const std::string&) {
    log_.line("reminders are not shown by the browser yet: " + notification.title);
    return next_++;
}

void PagePermissions::request(const std::string&) { showPageNotice(std::string(kNotYet) + ": lembretes"); }

void PageSystem::openUrl(const std::string& url) { quoraneOpen(url.c_str()); }

bool PageSystem::copyText(const std::string& text) { return quoraneCopy(text.c_str()) != 0; }

void PageSystem::vibrate() { quoraneVibrate(); }

void PageSystem::shareText(const std::string& title, const std::string& text) {
    if (quoraneShare(title.c_str(), text.c_str())) return;
    if (copyText(text)) {
        showPageNotice("Texto copiado");
        return;
    }
    showPageNotice(std::string(kNotYet) + ": compartilhar");
}

Result<void> NoAndroid::callStatic(const std::string& className, const std::string& method,
                                   const std::vector<platform::JavaArg>&) {
    return Error{"no Android classes in the browser: " + className + "." + method};
}

Result<std::unique_ptr<platform::JavaObject>> NoAndroid::construct(const std::string& className,
                                                                   const std::vector<platform::JavaArg>&) {
    return Error{"no Android classes in the browser: " + className};
}

void UnservedPicker::pickFile(const std::string&, std::function<void(std::optional<std::string>)> done) {
    showPageNotice(std::string(kNotYet) + ": escolher arquivos");
    if (done) done(std::nullopt);
}

void UnservedPicker::pickFileOfTypes(const std::string& title, const std::vector<std::string>&,
                                     std::function<void(std::optional<std::string>)> done) {
    pickFile(title, std::move(done));
}

void UnservedPicker::pickSaveFile(const std::string& title, const std::string&,
                                  std::function<void(std::optional<std::string>)> done) {
    pickFile(title, std::move(done));
}

void UnservedFileHandling::savePicture(platform::PictureHandle, const std::string&, const std::string&,
                                       std::function<void(Result<void>)> done) {
    if (done) done(Error{std::string(kNotYet) + ": salvar imagens"});
}

void UnservedPhotos::load(const std::string&, int, std::function<void(Result<platform::PictureHandle>)> done) {
    if (done) done(Error{std::string(kNotYet) + ": fotos"});
}

}  // namespace quorane::backend
