/*
 * Android calls with a counterpart in the page are passed on to it: shareText to share_, and the
 * classes PageMusic serves to music_. Other static calls and constructions return an Error naming
 * what was asked, so the caller can tell that nothing was done.
 */
#include "backends/web/unserved_services.h"

#include <emscripten.h>

namespace quorane::backend {
namespace {

EM_JS(void, quoraneNotice, (const char* text), { Module.quorane.notice(UTF8ToString(text)); });
EM_JS(void, quoraneConsole, (const char* text), { console.log('quorane: ' + UTF8ToString(text)); });

constexpr const char* kPluginClass = "com.abc.myplugin.Plugin";

}  // namespace

void showPageNotice(const std::string& text) { quoraneNotice(text.c_str()); }

void ConsoleLog::line(const std::string& text) { quoraneConsole(text.c_str()); }

Result<void> NoAndroid::callStatic(const std::string& className, const std::string& method,
                                   const std::vector<platform::JavaArg>& args) {
    if (className == kPluginClass && method == "shareText") {
        // A missing argument or one that is not a string reads as empty text: with one string
        // given, text(0) is that string and text(1) is "".
        auto text = [&](std::size_t i) {
            const auto* s = i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
            return s ? *s : std::string();
        };
        // An empty share_ counts as a refusal.
        if (share_ && share_(text(0), text(1))) return {};
        return Error{"nothing in this browser takes a shared text"};
    }
    return Error{"no Android classes in the browser: " + className + "." + method};
}

Result<std::unique_ptr<platform::JavaObject>> NoAndroid::construct(const std::string& className,
                                                                   const std::vector<platform::JavaArg>&) {
    if (PageMusic::serves(className)) return music_.construct(className);
    return Error{"no Android classes in the browser: " + className};
}

}  // namespace quorane::backend
