/*
 * Requests go to Module.quoraneSystem through small JavaScript bridges, so that object must exist
 * before the first call. Opening, copying and sharing bring back 1 or 0, and an environment value
 * comes back as a heap string. openUrl and shareText give no outcome to their caller, and lean on
 * openAddress and share, which log a refusal.
 */
#include "backends/web/page_system.h"

#include <emscripten.h>

#include <cstdlib>

namespace quorane::backend {
namespace {

EM_JS(int, quoraneSystemOpen, (const char* url), { return Module.quoraneSystem.open(UTF8ToString(url)) ? 1 : 0; });
EM_JS(int, quoraneSystemCopy, (const char* text), { return Module.quoraneSystem.copy(UTF8ToString(text)) ? 1 : 0; });
EM_JS(int, quoraneSystemShare, (const char* title, const char* text), {
    return Module.quoraneSystem.share(UTF8ToString(title), UTF8ToString(text)) ? 1 : 0;
});
EM_JS(void, quoraneSystemVibrate, (int ms), { Module.quoraneSystem.vibrate(ms); });
EM_JS(void, quoraneSystemKeepAwake, (int on), { Module.quoraneSystem.keepAwake(on !== 0); });
// The value, freed by the caller, or null when the page's environment does not name it.
EM_JS(char*, quoraneSystemEnvironment, (const char* name), {
    const env = Module.quoraneSystem.environment;
    const key = UTF8ToString(name);
    return Object.prototype.hasOwnProperty.call(env, key) ? allocateUTF8(env[key]) : 0;
});

constexpr int kVibrationMs = 60;

}  // namespace

void PageSystem::openUrl(const std::string& url) {
    openAddress(url, nullptr);
}

// The callback runs before this returns, on success and on refusal alike; it may be empty, as
// openUrl passes it.
void PageSystem::openAddress(const std::string& url, std::function<void(bool opened)> done) {
    const bool opened = quoraneSystemOpen(url.c_str()) != 0;
    if (!opened) log_.line("not opened (only http and https addresses open, in a new tab): " + url);
    if (done) done(opened);
}

bool PageSystem::copyText(const std::string& text) { return quoraneSystemCopy(text.c_str()) != 0; }

// The bridge carries just on or off: a value other than kSleepNever lets the screen sleep again,
// and its number of seconds is not used.
void PageSystem::setSleepTimeout(int seconds) { quoraneSystemKeepAwake(seconds == platform::kSleepNever ? 1 : 0); }

void PageSystem::vibrate() { quoraneSystemVibrate(kVibrationMs); }

void PageSystem::shareText(const std::string& title, const std::string& text) { share(title, text); }

bool PageSystem::share(const std::string& title, const std::string& text) {
    const bool taken = quoraneSystemShare(title.c_str(), text.c_str()) != 0;
    if (!taken) log_.line("nothing in this browser took the shared text: no share sheet, no clipboard");
    return taken;
}

// The own-property test in the bridge keeps inherited names such as toString from passing for
// settings. A setting with empty text gives an empty string, not nullopt, since its pointer is not
// null.
std::optional<std::string> PageSystem::environment(const std::string& name) const {
    char* value = quoraneSystemEnvironment(name.c_str());
    if (!value) return std::nullopt;
    std::string s = value;
    std::free(value);
    return s;
}

}  // namespace quorane::backend
