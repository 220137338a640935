/*
 * Serves one static call, the choice of a picture, with the page's file picker and passes the rest
 * to the wrapped bridge. Receivers are stored here as well as handed on, because the chosen path
 * arrives later and goes straight to the receiver registered at that moment.
 */
#include "backends/web/page_photo_bridge.h"

namespace quorane::backend {
namespace {

constexpr const char* kPluginClass = "com.abc.myplugin.Plugin";
constexpr const char* kReceiver = "Plugin";

}  // namespace

Result<void> PagePhotoBridge::callStatic(const std::string& className, const std::string& method,
                                         const std::vector<platform::JavaArg>& args) {
    if (className != kPluginClass || method != "takeImage") return inner_.callStatic(className, method, args);
    // A missing or non-text first argument gives an empty title; std::get alone would throw on
    // another type.
    const std::string title =
        !args.empty() && std::holds_alternative<std::string>(args[0]) ? std::get<std::string>(args[0]) : "";
    picker_.pickPicture(title, [this](std::optional<std::string> path) {
        if (!path) return;  // nothing chosen: nothing answers, as on a phone
        auto it = receivers_.find(kReceiver);
        if (it == receivers_.end() || !it->second) return;
        Receiver receiver = it->second;  // the receiver may replace or clear itself while it runs
        receiver("TakeImageCallback", *path);
    });
    // Success means the picker was asked, not that a picture was chosen. The pending callback uses
    // this object, which must still exist then.
    return {};
}

void PagePhotoBridge::setReceiver(const std::string& objectName, Receiver receiver) {
    receivers_[objectName] = receiver;
    inner_.setReceiver(objectName, std::move(receiver));
}

void PagePhotoBridge::clearReceiver(const std::string& objectName) {
    receivers_.erase(objectName);
    inner_.clearReceiver(objectName);
}

}  // namespace quorane::backend
