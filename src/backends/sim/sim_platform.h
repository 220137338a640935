#pragma once
// The simulated platform: deterministic clock, random numbers and services that record what the app asks
// of them, so that every behaviour can be scripted and checked. Nothing here touches the real clock,
// network, desktop or audio device; files live in a folder the caller chooses.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/android.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/culture.h"
#include "platform/file_handling.h"
#include "platform/file_picker.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/permissions.h"
#include "platform/pictures.h"
#include "platform/push.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/system.h"

namespace quorane::backend {

class SimClock final : public platform::Clock {
public:
    // Computed afresh from the start and the summed seconds: 90 seconds after the default start it
    // gives 09:01:30. The result is marked Local whatever kind was passed to set().
    DateTime now() const override { return {start_.ticks + TimeSpan::fromSeconds(elapsed_).ticks, DateTimeKind::Local}; }
    // Clearing the elapsed seconds makes now() return exactly the time given; otherwise the
    // seconds already run would be added to it.
    void set(DateTime t) {
        start_ = t;
        elapsed_ = 0;
    }
    // Frame times are summed as seconds so that many small frames land on whole seconds.
    void advance(double seconds) { elapsed_ += seconds; }

private:
    DateTime start_ = DateTime::local(2025, 1, 1, 9, 0, 0);
    double elapsed_ = 0;
};

class SimRandom final : public platform::Random {
public:
    // Callers pass a list's size as `max` and index the list with the result, so `max` itself must
    // stay out of the range.
    int range(int min, int max) override;
    void seed(unsigned s) { engine_.seed(s); }

private:
    // A constant first seed makes runs that never call seed() start from the same engine state.
    std::mt19937 engine_{1};
};

class SimLog final : public platform::Log {
public:
    void line(const std::string& text) override { lines_.push_back(text); }
    // Hands the lines over and leaves an empty list, so that each line is reported once.
    std::vector<std::string> take() { return std::exchange(lines_, {}); }

private:
    std::vector<std::string> lines_;
};

// Asynchronous answers (picker, bridge callbacks, saved pictures) are delivered between frames.
class SimMainQueue {
public:
    void post(std::function<void()> fn) { queue_.push_back(std::move(fn)); }
    void drain() {
        auto q = std::exchange(queue_, {});
        for (auto& fn : q) fn();
    }
    bool empty() const { return queue_.empty(); }

private:
    std::deque<std::function<void()>> queue_;
};

class SimAudio final : public platform::Audio {
public:
    // The resources are kept by reference, while the time function is copied; whatever that
    // function captures by reference must live as long as this object.
    SimAudio(const platform::Resources& resources, const std::function<double()>& time)
        : resources_(resources), time_(time) {}
    std::unique_ptr<platform::AudioPlayer> createPlayer(const std::string& name) override;
    platform::ClipHandle builtinClip(const std::string& name) override;
    std::shared_ptr<platform::ClipLoad> loadFile(const std::string& url) override;
    std::vector<float> samples(const platform::ClipHandle& clip) override;

    void record(const std::string& player, const std::string& op, const platform::ClipHandle& clip,
                std::optional<float> value);
    // Leaves a new empty array rather than a null value, so a call with nothing recorded since the
    // last one still yields a JSON array.
    nlohmann::json takeEvents() { return std::exchange(events_, nlohmann::json::array()); }

private:
    const platform::Resources& resources_;
    std::function<double()> time_;
    nlohmann::json events_ = nlohmann::json::array();
};

class SimHttp final : public platform::Http {
public:
    using platform::Http::get;
    // Declaring this override would hide the base class's other `get` overloads, which is why the
    // using-declaration above brings them back.
    std::shared_ptr<platform::HttpRequest> get(const std::string& url, const platform::HttpOptions& options) override;
    void setOnline(bool on) { online_ = on; }
    // Keyed by the whole URL string; a second route for the same URL replaces the earlier status
    // and body.
    void route(const std::string& url, long status, platform::Bytes body) { routes_[url] = {status, std::move(body)}; }
    std::vector<std::string> requested;

private:
    // The device starts offline, so a script that wants a connection has to call setOnline(true)
    // first.
    bool online_ = false;
    std::map<std::string, std::pair<long, platform::Bytes>> routes_;
};

class SimNotifications final : public platform::Notifications {
public:
    explicit SimNotifications(const platform::Clock& clock) : clock_(clock) {}
    void registerChannel(const platform::NotificationChannel& channel) override;
    int send(const platform::Notification& n, const std::string& channelId) override;
    void cancelAll() override;
    void cancelTagged(const std::string& tag) override;
    bool available() const override { return available_; }
    // A device without a notification service (script: `notify off`).
    void setAvailable(bool on) { available_ = on; }
    nlohmann::json query();

private:
    struct Sent {
        int id;
        std::string channel;
        platform::Notification n;
    };
    const platform::Clock& clock_;
    std::vector<platform::NotificationChannel> channels_;
    std::vector<Sent> pending_, shown_;
    int nextId_ = 1;
    int cancelAll_ = 0;
    bool available_ = true;
};

class SimPermissions final : public platform::Permissions {
public:
    // A permission the script never mentioned counts as refused, just like one set to false.
    bool has(const std::string& p) const override {
        auto it = granted_.find(p);
        return it != granted_.end() && it->second;
    }
    // Records the question and grants nothing: has() changes its answer only after set().
    void request(const std::string& p) override { requests.push_back(p); }
    void set(const std::string& p, bool granted) { granted_[p] = granted; }
    std::vector<std::string> requests;

private:
    std::map<std::string, bool> granted_;
};

class SimSystem final : public platform::System, public platform::Push {
public:
    void openUrl(const std::string& url) override { urls.push_back(url); }
    // The answer comes inside the call, not through the main queue, so `done` has already run when
    // this returns. The address is recorded even when `opens` is false, and an empty `done` is
    // allowed.
    void openAddress(const std::string& url, std::function<void(bool)> done) override {
        urls.push_back(url);
        if (done) done(opens);
    }
    bool copyText(const std::string& text) override {
        copies.push_back(text);
        return true;
    }
    // Only raises a flag; the caller carries on running after it.
    void quit() override { quitRequested = true; }
    void setSleepTimeout(int seconds) override { sleep = seconds; }
    void vibrate() override { ++vibrations; }
    void shareText(const std::string& title, const std::string& text) override { shares.push_back({title, text}); }
    void initialize(const std::string& applicationId) override { pushInits.push_back(applicationId); }
    // The simulated device's environment is its own (the script sets it), never the real one.
    std::optional<std::string> environment(const std::string& name) const override {
        // A variable set to an empty text is reported as absent, so callers need to handle only
        // one form of "not set".
        auto it = env.find(name);
        if (it == env.end() || it->second.empty()) return std::nullopt;
        return it->second;
    }
    nlohmann::json query();

    // The simulated device reaches no outside module repository unless a script names one (`env`): its
    // default is a closed port of this machine, so a script never depends on the network.
    std::map<std::string, std::string> env{{"QUORANE_BIBLE_REPOSITORY", "http://127.0.0.1:9/sem-rede"}};

    std::vector<std::string> urls;
    bool opens = true;  // whether an opened address finds an application (`open ok|fail`)
    std::vector<std::string> copies;
    std::vector<std::pair<std::string, std::string>> shares;
    bool quitRequested = false;
    // Empty until the first setSleepTimeout(), which keeps "never asked" apart from a timeout of
    // 0.
    std::optional<int> sleep;
    int vibrations = 0;
    std::vector<std::string> pushInits;
};

// The answers a script gives to pickers, in order.
class SimPicker final : public platform::FilePicker {
public:
    explicit SimPicker(SimMainQueue& q) : queue_(q) {}
    void pickFile(const std::string& extension, std::function<void(std::optional<std::string>)> done) override;
    void pickFileOfTypes(const std::string& title, const std::vector<std::string>& extensions,
                         std::function<void(std::optional<std::string>)> done) override;
    void pickSaveFile(const std::string& title, const std::string& suggestedName,
                      std::function<void(std::optional<std::string>)> done) override;
    std::optional<std::string> nextAnswer();  // consumes the script's `pick` answer
    // An entry may itself be empty, matching the optional path the callbacks take, so a script can
    // queue an answer without a file as well as one with a path.
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> asked;

private:
    SimMainQueue& queue_;
};

// The Android classes the app calls, played by the simulated device.
class SimAndroid final : public platform::AndroidInterop {
public:
    SimAndroid(SimMainQueue& q, SimSystem& system, SimPicker& picker, SimAudio& audio)
        : queue_(q), system_(system), picker_(picker), audio_(audio) {}
    Result<void> callStatic(const std::string& className, const std::string& method,
                            const std::vector<platform::JavaArg>& args) override;
    Result<std::unique_ptr<platform::JavaObject>> construct(const std::string& className,
                                                            const std::vector<platform::JavaArg>& args) override;
    Result<std::unique_ptr<platform::JavaObject>> currentActivity() override;
    // One receiver for each object name: setting a second one under the same name replaces the
    // first.
    void setReceiver(const std::string& objectName, Receiver receiver) override { receivers_[objectName] = receiver; }
    // Clearing a name that has no receiver does nothing.
    void clearReceiver(const std::string& objectName) override { receivers_.erase(objectName); }
    // Delivers an answer as the Android side would (scripts and tests).
    void answer(const std::string& objectName, const std::string& method, const std::string& arg);
    // Every call into the Android side, in order: {"class", "method", "args"}, where a byte array shows as
    // {"bytes": size, "head": its first 8 bytes} and an object as {"object": its class}.
    nlohmann::json calls = nlohmann::json::array();
    static nlohmann::json argsJson(const std::vector<platform::JavaArg>& args);

private:
    SimMainQueue& queue_;
    SimSystem& system_;
    SimPicker& picker_;
    SimAudio& audio_;
    std::map<std::string, Receiver> receivers_;
};

class SimFileHandling final : public platform::FileHandling {
public:
    SimFileHandling(SimMainQueue& q, platform::Pictures& pictures, platform::Files& files)
        : queue_(q), pictures_(pictures), files_(files) {}
    // Counts the requests only; the permissions held by SimPermissions are not changed by it.
    void requestStorageWritePermission() override { ++permissionRequests; }
    void savePicture(platform::PictureHandle picture, const std::string& folder, const std::string& name,
                     std::function<void(Result<void>)> done) override;
    int permissionRequests = 0;

private:
    SimMainQueue& queue_;
    platform::Pictures& pictures_;
    platform::Files& files_;
};

}  // namespace quorane::backend
