/*
 * Stands in for the device's services and keeps a record of what the app asked of them, mostly as
 * JSON that a caller can read back. Sound, network and Java calls are settled inside the call
 * itself, while answers from pickers, the camera and picture saving go through the main queue and
 * arrive when it is drained. Notifications are compared with the simulated clock when they are
 * queried. The picker's list of prepared answers is shared with the Android plugin, so the order
 * in which the two ask decides who gets which answer.
 */
#include "backends/sim/sim_platform.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quorane::backend {

int SimRandom::range(int min, int max) {
    // An empty or reversed range gives min and draws nothing from the engine, so the later numbers
    // do not shift.
    if (max <= min) return min;
    // max is exclusive while the distribution includes both ends, hence max - 1: range(0, 3) gives
    // 0, 1 or 2. The subtraction cannot overflow because max is greater than min here.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(engine_);
}

// ---- Audio -------------------------------------------------------------------------------------------

namespace {

// Keeps the state of one player and reports changes to SimAudio::record(). It holds a reference to
// the SimAudio that created it and must not outlive it. No clip length is tracked, so playing_
// changes through play, pause, unPause and stop, not by reaching the end of the sound.
class SimPlayer final : public platform::AudioPlayer {
public:
    SimPlayer(SimAudio& audio, std::string name) : audio_(audio), name_(std::move(name)) {}
    ~SimPlayer() override = default;
    void setClip(platform::ClipHandle clip) override {
        clip_ = std::move(clip);
        audio_.record(name_, "clip", clip_, std::nullopt);
    }
    platform::ClipHandle clip() const override { return clip_; }
    void play() override {
        // Without a clip the player stays silent, but the request is still recorded, with a null
        // clip.
        playing_ = clip_ != nullptr;
        audio_.record(name_, "play", clip_, std::nullopt);
    }
    void pause() override {
        playing_ = false;
        audio_.record(name_, "pause", clip_, std::nullopt);
    }
    void unPause() override {
        playing_ = clip_ != nullptr;
        // Recorded as "play", so the event list does not tell a resume from a fresh start.
        audio_.record(name_, "play", clip_, std::nullopt);
    }
    void stop() override {
        playing_ = false;
        audio_.record(name_, "stop", clip_, std::nullopt);
    }
    void setVolume(float v) override {
        // The clamped value is the one recorded: 1.5 is stored and logged as 1. Setting the same
        // volume again adds another event, unlike setMute().
        volume_ = std::clamp(v, 0.f, 1.f);
        audio_.record(name_, "volume", clip_, volume_);
    }
    float volume() const override { return volume_; }
    void setMute(bool m) override {
        // Only a real change is recorded. A new player is not muted, so setMute(false) on it adds
        // no event.
        if (m == mute_) return;
        mute_ = m;
        audio_.record(name_, m ? "mute" : "unmute", clip_, std::nullopt);
    }
    bool mute() const override { return mute_; }
    void setLoop(bool l) override { loop_ = l; }
    bool loop() const override { return loop_; }
    bool isPlaying() const override { return playing_; }

private:
    SimAudio& audio_;
    std::string name_;
    platform::ClipHandle clip_;
    float volume_ = 1;
    bool mute_ = false, loop_ = false, playing_ = false;
};

// A load that is already over when it is created: either a clip with an empty error, or a null
// clip with the reason.
class SimClipLoad final : public platform::ClipLoad {
public:
    SimClipLoad(platform::ClipHandle c, std::string e) : clip_(std::move(c)), error_(std::move(e)) {}
    bool done() const override { return true; }
    platform::ClipHandle clip() const override { return clip_; }
    std::string error() const override { return error_; }

private:
    platform::ClipHandle clip_;
    std::string error_;
};

// An MP3 file starts with an ID3 tag or an MPEG audio frame header.
bool looksLikeMp3(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The bytes must be unsigned, since a signed char holding 0xFF would compare as -1 below.
    unsigned char h[4] = {0, 0, 0, 0};
    // A file shorter than four bytes fails here, even if it begins with ID3.
    if (!in.read(reinterpret_cast<char*>(h), 4)) return false;
    if (h[0] == 'I' && h[1] == 'D' && h[2] == '3') return true;
    // A frame header starts with eleven set bits, followed by version and layer bits; layer 00 is
    // reserved. FF FB passes, because FB & E0 is E0 and FB & 06 is 02. FF F1, as in an AAC stream,
    // has layer 00 and is refused.
    return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && (h[1] & 0x06) != 0;
}

}  // namespace

std::unique_ptr<platform::AudioPlayer> SimAudio::createPlayer(const std::string& name) {
    return std::make_unique<SimPlayer>(*this, name);
}

platform::ClipHandle SimAudio::builtinClip(const std::string& name) {
    // The file only has to exist under one of these extensions. It is not decoded, so the channel
    // count and frequency below are fixed values rather than those of the file.
    if (!resources_.locate(name, {".ogg", ".wav", ".mp3"})) return nullptr;
    auto c = std::make_shared<platform::Clip>();
    c->name = name;
    c->channels = 1;
    c->frequency = 44100;
    return c;
}

std::shared_ptr<platform::ClipLoad> SimAudio::loadFile(const std::string& url) {
    std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
    if (!std::filesystem::is_regular_file(path)) return std::make_shared<SimClipLoad>(nullptr, "file not found");
    if (!looksLikeMp3(path)) return std::make_shared<SimClipLoad>(nullptr, "not an MP3 file");
    auto c = std::make_shared<platform::Clip>();
    // Events show this name, so a loaded file appears in them by its path without the scheme.
    c->name = path;
    c->channels = 2;
    c->frequency = 44100;
    return std::make_shared<SimClipLoad>(c, "");
}

std::vector<float> SimAudio::samples(const platform::ClipHandle& clip) {
    // A short, deterministic waveform stands in for decoded sound.
    std::vector<float> out;
    if (!clip) return out;
    // A sawtooth that repeats every 100 samples, rising from -1 to 0.98. The 4410 values make a
    // tenth of a second at 44100 Hz in one channel.
    for (int i = 0; i < 4410; ++i) out.push_back(float((i % 100) - 50) / 50.f);
    return out;
}

void SimAudio::record(const std::string& player, const std::string& op, const platform::ClipHandle& clip,
                      std::optional<float> value) {
    // A missing clip or value is written as null, so each event has the same keys. Without a time
    // source the time is 0.
    nlohmann::json e = {{"t", time_ ? time_() : 0.0},
                        {"player", player},
                        {"op", op},
                        {"clip", clip ? nlohmann::json(clip->name) : nlohmann::json(nullptr)},
                        {"value", value ? nlohmann::json(*value) : nlohmann::json(nullptr)}};
    events_.push_back(std::move(e));
}

// ---- HTTP --------------------------------------------------------------------------------------------

namespace {

class SimRequest final : public platform::HttpRequest {
public:
    // Starts as a connection error with status 0, so the failing branches of SimHttp::get() need
    // to set only the error text.
    platform::HttpResult result_ = platform::HttpResult::ConnectionError;
    long status_ = 0;
    platform::Bytes body_;
    std::string error_;
    bool done() const override { return true; }
    platform::HttpResult result() const override { return result_; }
    long status() const override { return status_; }
    const platform::Bytes& body() const override { return body_; }
    std::string contentType() const override { return "text/plain; charset=utf-8"; }
    std::string error() const override { return error_; }
    double progress() const override { return 1; }
};

}  // namespace

std::shared_ptr<platform::HttpRequest> SimHttp::get(const std::string& url, const platform::HttpOptions& options) {
    // Noted before any check, so requests made while offline or to unknown addresses are listed
    // too.
    requested.push_back(url);
    auto r = std::make_shared<SimRequest>();
    auto it = routes_.find(url);
    if (!online_) {
        r->error_ = "Cannot resolve destination host";
    } else if (it == routes_.end()) {
        r->error_ = "Cannot connect to destination host";
    } else if (options.maxBodyBytes > 0 && it->second.second.size() > options.maxBodyBytes) {
        r->error_ = "response too large";
    } else {
        r->status_ = it->second.first;
        r->body_ = it->second.second;
        // A status of 400 or more still delivers its body: a 404 route gives ProtocolError, status
        // 404 and the error "HTTP/1.1 404". Anything lower, redirects included, counts as success.
        r->result_ = r->status_ >= 400 ? platform::HttpResult::ProtocolError : platform::HttpResult::Success;
        if (r->status_ >= 400) r->error_ = "HTTP/1.1 " + std::to_string(r->status_);
    }
    return r;
}

// ---- Notifications -----------------------------------------------------------------------------------

void SimNotifications::registerChannel(const platform::NotificationChannel& channel) {
    // Registering a known id again overwrites that channel in place, so ids stay unique and the
    // order of first registration is kept.
    for (auto& c : channels_)
        if (c.id == channel.id) {
            c = channel;
            return;
        }
    channels_.push_back(channel);
}

int SimNotifications::send(const platform::Notification& n, const std::string& channelId) {
    const int id = nextId_++;
    // Goes to pending even if its time has already passed; query() sorts that out.
    pending_.push_back({id, channelId, n});
    return id;
}

void SimNotifications::cancelAll() {
    pending_.clear();
    shown_.clear();
    // The count is reported by query(), which shows that the app cancelled even when there was
    // nothing to remove.
    ++cancelAll_;
}

void SimNotifications::cancelTagged(const std::string& tag) {
    // The comparison is exact, so an empty tag removes the notifications that carry none. Both
    // waiting and shown ones go, and the cancelAll count is left alone.
    auto tagged = [&tag](const Sent& s) { return s.n.tag == tag; };
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), tagged), pending_.end());
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(), tagged), shown_.end());
}

nlohmann::json SimNotifications::query() {
    const DateTime now = clock_.now();
    // Due notifications move to shown here, when someone asks, and one due exactly now counts.
    // They keep the order of sending, not of time: with A due at 10:00 and B at 9:00, a query at
    // 11:00 shows A, then B. The copy must come before erase, which invalidates the iterator and
    // returns the next one.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->n.fireTime <= now) {
            shown_.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    auto one = [](const Sent& s) {
        return nlohmann::json{{"id", s.id},
                              {"channel", s.channel},
                              {"title", s.n.title},
                              {"text", s.n.text},
                              {"tag", s.n.tag},
                              {"fireTime", s.n.fireTime.iso()},
                              {"smallIcon", s.n.smallIcon},
                              {"largeIcon", s.n.largeIcon}};
    };
    nlohmann::json channels = nlohmann::json::array(), pending = nlohmann::json::array(),
                   shown = nlohmann::json::array();
    for (auto& c : channels_)
        channels.push_back({{"id", c.id},
                            {"name", c.name},
                            {"description", c.description},
                            {"importance", c.importance},
                            {"group", c.group.empty() ? nlohmann::json(nullptr) : nlohmann::json(c.group)},
                            {"canBypassDnd", c.canBypassDnd},
                            {"canShowBadge", c.canShowBadge},
                            {"enableLights", c.enableLights},
                            {"enableVibration", c.enableVibration},
                            {"vibrationPattern", c.vibrationPattern.empty() ? nlohmann::json(nullptr)
                                                                            : nlohmann::json(c.vibrationPattern)},
                            {"lockScreenVisibility", c.lockScreenVisibility}});
    for (auto& s : pending_) pending.push_back(one(s));
    for (auto& s : shown_) shown.push_back(one(s));
    return {{"channels", channels}, {"pending", pending}, {"shown", shown}, {"cancelAll", cancelAll_}};
}

// ---- System ------------------------------------------------------------------------------------------

nlohmann::json SimSystem::query() {
    nlohmann::json sh = nlohmann::json::array();
    for (auto& [t, x] : shares) sh.push_back({{"title", t}, {"text", x}});
    // The sleep setting is null until the app sets one, "never" for kSleepNever, and otherwise the
    // number itself.
    nlohmann::json out = {{"urls", urls},
                          {"copies", copies},
                          {"shares", sh},
                          {"quit", quitRequested},
                          {"sleep", !sleep ? nlohmann::json(nullptr)
                                    : *sleep == platform::kSleepNever ? nlohmann::json("never")
                                                                      : nlohmann::json(*sleep)},
                          {"vibrations", vibrations},
                          {"pushInits", pushInits}};
    // These lists and the vibration count start afresh after each query, so a caller sees what
    // happened since the last one. Copies, the quit request and the sleep setting stay. The
    // clearing has to follow the building of out.
    urls.clear();
    shares.clear();
    vibrations = 0;
    pushInits.clear();
    return out;
}

// ---- Picker, Android, file handling -------------------------------------------------------------------

std::optional<std::string> SimPicker::nextAnswer() {
    // With no prepared answer the result is nullopt, which pickFile() passes on to its callback.
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
}

void SimPicker::pickFile(const std::string& extension, std::function<void(std::optional<std::string>)> done) {
    asked.push_back(extension);
    // The answer is taken when the app asks, not when the callback runs, so one added in between
    // serves the next request. Posting keeps done from running inside the caller's own call.
    auto answer = nextAnswer();
    queue_.post([done = std::move(done), answer] { done(answer); });
}

void SimPicker::pickFileOfTypes(const std::string&, const std::vector<std::string>& extensions,
                                std::function<void(std::optional<std::string>)> done) {
    std::string types;
    // The types become one entry in asked: mp3 and wav are listed as "mp3|wav".
    for (const auto& e : extensions) types += (types.empty() ? "" : "|") + e;
    pickFile(types, std::move(done));
}

void SimPicker::pickSaveFile(const std::string&, const std::string& suggestedName,
                             std::function<void(std::optional<std::string>)> done) {
    // The prefix tells a save request from an open request in asked; both draw on the same
    // answers.
    pickFile("save:" + suggestedName, std::move(done));
}

Result<void> SimAndroid::callStatic(const std::string& className, const std::string& method,
                                    const std::vector<platform::JavaArg>& args) {
    // Recorded before the checks, so a call refused for its class or method is listed as well.
    calls.push_back({{"class", className}, {"method", method}, {"args", argsJson(args)}});
    if (className != "com.abc.myplugin.Plugin") return Error{"java.lang.ClassNotFoundException: " + className};
    // An argument that is missing or not a string is read as empty text instead of throwing.
    auto str = [&](std::size_t i) {
        return i < args.size() && std::holds_alternative<std::string>(args[i]) ? std::get<std::string>(args[i])
                                                                             : std::string();
    };
    if (method == "shareText") {
        system_.shareText(str(0), str(1));
    } else if (method == "takeImage") {
        auto picked = picker_.nextAnswer();
        // The picture's path comes from the picker's answers and reaches the app through the
        // queue. With no answer there is no callback at all.
        if (picked) queue_.post([this, path = *picked] { answer("Plugin", "TakeImageCallback", path); });
    } else if (method == "showToast" || method == "setDialog" || method == "pickDate" || method == "pickTime" ||
               method == "shareLink" || method == "shareImage" || method == "shareMultiple") {
        // Shown by the device; answers come from the script through `answer`.
    } else {
        return Error{"java.lang.NoSuchMethodError: " + method};
    }
    return {};
}

namespace {

// Calls on the object always succeed and go into the list of the SimAndroid that made it. The list
// is held by reference, so the object must not outlive its SimAndroid.
class SimJavaObject final : public platform::JavaObject {
public:
    SimJavaObject(std::string cls, nlohmann::json& calls) : cls_(std::move(cls)), calls_(calls) {}
    Result<void> call(const std::string& method, const std::vector<platform::JavaArg>& args) override {
        calls_.push_back({{"class", cls_}, {"method", method}, {"args", SimAndroid::argsJson(args)}});
        return {};
    }
    std::string className() const override { return cls_; }

private:
    std::string cls_;
    nlohmann::json& calls_;
};

}  // namespace

nlohmann::json SimAndroid::argsJson(const std::vector<platform::JavaArg>& args) {
    nlohmann::json a = nlohmann::json::array();
    for (auto& arg : args) {
        if (auto* s = std::get_if<std::string>(&arg)) {
            a.push_back(*s);
        } else if (auto* i = std::get_if<std::int32_t>(&arg)) {
            a.push_back(*i);
        } else if (auto* b = std::get_if<platform::Bytes>(&arg)) {
            // Long byte arrays are shortened to their size and first bytes: 20 bytes give size 20
            // and a head of 8. The minimum keeps a shorter array from being read past its end.
            const auto head = std::ptrdiff_t(std::min<std::size_t>(8, b->size()));
            a.push_back({{"bytes", b->size()}, {"head", platform::Bytes(b->begin(), b->begin() + head)}});
        } else {
            // The one kind left is an object pointer; a null one is written with an empty class
            // name.
            auto* o = std::get<platform::JavaObject*>(arg);
            a.push_back({{"object", o ? o->className() : std::string()}});
        }
    }
    return a;
}

Result<std::unique_ptr<platform::JavaObject>> SimAndroid::construct(const std::string& className,
                                                                    const std::vector<platform::JavaArg>& args) {
    // Constructors are listed under the name the Java virtual machine gives them. Only the two
    // classes below can be made; others are recorded and then refused.
    calls.push_back({{"class", className}, {"method", "<init>"}, {"args", argsJson(args)}});
    if (className != "com.example.MusicService" && className != "android.content.Intent")
        return Error{"java.lang.ClassNotFoundException: " + className};
    return std::unique_ptr<platform::JavaObject>(std::make_unique<SimJavaObject>(className, calls));
}

Result<std::unique_ptr<platform::JavaObject>> SimAndroid::currentActivity() {
    calls.push_back({{"class", "android.app.Activity"}, {"method", "<current>"}, {"args", nlohmann::json::array()}});
    return std::unique_ptr<platform::JavaObject>(std::make_unique<SimJavaObject>("android.app.Activity", calls));
}

void SimAndroid::answer(const std::string& objectName, const std::string& method, const std::string& arg) {
    auto it = receivers_.find(objectName);
    // A message to an object that has not registered is dropped without an error.
    if (it != receivers_.end()) it->second(method, arg);
}

// As the device's package does it: at the end of this frame the picture is encoded and the storage permission
// asked for, at the end of the next the bytes are written.
void SimFileHandling::savePicture(platform::PictureHandle picture, const std::string& folder, const std::string& name,
                                  std::function<void(Result<void>)> done) {
    // The lambda is mutable so that the name of the callback and the encoded bytes can be moved on
    // into the second step. A failed encoding does not stop the chain: the permission is still
    // asked for, and the error reaches done in the second step.
    queue_.post([this, copy = std::move(picture), folder, name, done = std::move(done)]() mutable {
        auto png = copy ? pictures_.encodePng(*copy) : Result<platform::Bytes>(Error{"no picture"});
        // The picture is no longer needed once encoded, so its handle is not held until the write.
        copy.reset();
        requestStorageWritePermission();
        queue_.post([this, png = std::move(png), folder, name, done = std::move(done)] {
            Result<void> result;
            if (!png) result = Error{png.error()};
            else {
                if (!files_.dirExists(folder)) files_.createDir(folder);
                result = files_.writeAll(folder + "/" + name, *png);
            }
            if (done) done(result);
        });
    });
}

}  // namespace quorane::backend
