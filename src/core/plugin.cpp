/*
 * Sends requests to the Android side as static Java calls and passes the answers, which come
 * later, to handlers kept in this object. Each request stores its handlers first and then makes
 * the call; the answer arrives as a method name with one string, and the receiver set in `awake`
 * finds the operation of that name registered in `describe`. There is one slot for each kind of
 * handler, so a new request replaces the handlers of the one before. A picked picture takes a
 * longer way: a task reads and decodes the file while a sequence waits, and the sequence calls the
 * handler.
 */
#include "core/plugin.h"

#include <cstdio>

#include "platform/android.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/tasks.h"

namespace quorane {
namespace {

// 128 MiB, or 134,217,728 bytes. A file of exactly this size still passes, and since the whole
// file is held in memory, this also bounds the buffer.
constexpr std::uint64_t kMaxPictureFileBytes = 128u * 1024u * 1024u;

// A picture file, once it is known to be a regular file of a size a picture has (a device or a pipe is
// never opened).
Result<platform::Bytes> readPictureFile(const platform::Files& files, const std::string& path) {
    if (!files.exists(path)) return Error{path + " is not a picture file"};
    auto in = files.openRead(path);
    if (!in) return Error{in.error()};
    const std::uint64_t size = (*in)->size();
    if (size > kMaxPictureFileBytes)
        return Error{path + " is too large for a picture (" + std::to_string(size) + " bytes)"};
    // The buffer takes its length from the reported size, so the limit must be checked before this
    // allocation.
    platform::Bytes bytes(static_cast<std::size_t>(size));
    std::size_t got = 0;
    // One read may bring fewer bytes than asked for, so reading goes on from `got` until the
    // buffer is full.
    while (got < bytes.size()) {
        auto n = (*in)->read(std::span(bytes.data() + got, bytes.size() - got));
        if (!n) return Error{n.error()};
        // A read of zero bytes is the end of the file, met early if the file shrank after its size
        // was taken; the resize below then drops the unfilled tail.
        if (*n == 0) break;
        got += *n;
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

void Plugin::describe(Reflect& r) {
    // These names are what the receiver in `awake` looks up, so they must equal the method names
    // the Android side sends; an answer under another name is only logged.
    r.op("TakeImageCallback", &Plugin::TakeImageCallback);
    r.op("DialogButtonCallback", &Plugin::DialogButtonCallback);
    r.op("PickDateCallback", &Plugin::PickDateCallback);
    r.op("PickTimeCallback", &Plugin::PickTimeCallback);
}

void Plugin::awake() {
    // The lambda holds `this`, so the receiver must not outlive the object; `onDestroy` takes it
    // away.
    services().android->setReceiver("Plugin", [this](const std::string& method, const std::string& arg) {
        if (!callOperation(method, {Arg::str(arg)})) services().log->line("Plugin: no callback " + method);
    });
}

void Plugin::onDestroy() { services().android->clearReceiver("Plugin"); }

Result<void> Plugin::call(const std::string& method, const std::vector<platform::JavaArg>& args) {
    // The interop layer opens the class, calls and releases it, failure or not; the failure is passed on.
    return services().android->callStatic(kAndroidClass, method, args);
}

Result<void> Plugin::ShareText(const std::string& title, const std::string& text) { return call("shareText", {title, text}); }

Result<void> Plugin::TakeImage(const std::string& title, TakeImageDelegate delegate, TakeImageFailed failed) {
    // Both handlers are in place before the call, so the answer finds them. An omitted `failed`
    // still overwrites the slot, which keeps an earlier request's handler from hearing of this
    // one.
    takeImageDelegate = std::move(delegate);
    takeImageFailed = std::move(failed);
    return call("takeImage", {title});
}

Result<void> Plugin::ShowToast(const std::string& message, ToastDuration duration) {
    return call("showToast", {message, std::int32_t(duration == ToastDuration::Long ? 1 : 0)});
}

Result<void> Plugin::ShowDialog(const std::string& title, const std::string& message,
                                const std::string& positiveButtonName, const std::string& negativeButtonName,
                                Function positive, Function negative) {
    positiveButtonFunction = std::move(positive);
    negativeButtonFunction = std::move(negative);
    return call("setDialog", {title, message, positiveButtonName, negativeButtonName});
}

Result<void> Plugin::PickDate(PickDateDelegate delegate) {
    pickDateDelegate = std::move(delegate);
    return call("pickDate", {});
}

Result<void> Plugin::PickTime(PickTimeDelegate delegate) {
    pickTimeDelegate = std::move(delegate);
    return call("pickTime", {});
}

Result<void> Plugin::ShareLink(const std::string& title, const std::string& link) { return call("shareLink", {title, link}); }

Result<void> Plugin::ShareImage(const std::string& title, const std::string& imagePath) {
    return call("shareImage", {title, imagePath});
}

Result<void> Plugin::ShareMultiple(const std::string& title, const std::string& text, const std::string& imagePath) {
    return call("shareMultiple", {title, text, imagePath});
}

void Plugin::TakeImageCallback(const std::string& imagePath) { startSequence(LoadImage(imagePath)); }

// The path is taken by value because the coroutine goes on after its caller has returned, when a
// reference could dangle.
Sequence Plugin::LoadImage(std::string imagePath) {
    // The picture is read and decoded from "file://" + path by a task (a photo of many megapixels takes
    // longer than a frame); the sequence looks each frame whether it is ready, and the delegate gets it then.
    auto& s = services();
    auto load = std::make_shared<platform::Task<platform::PictureHandle>>();
    // The task gets its own copy of the path and references to the two services, and does not
    // capture the plugin.
    load->start(*s.tasks, [&files = *s.files, &pictures = *s.pictures, imagePath](platform::TaskProgress&)
                              -> Result<platform::PictureHandle> {
        auto bytes = readPictureFile(files, imagePath);
        if (!bytes) return Error{bytes.error()};
        auto decoded = pictures.decode(*bytes);
        if (!decoded) return Error{decoded.error()};
        return platform::PictureHandle(std::make_shared<platform::Picture>(std::move(*decoded)));
    });
    // The plain pointer stays valid during the wait, since `load` lives in the coroutine's frame.
    const platform::Task<platform::PictureHandle>* pending = load.get();
    co_await Until([pending] { return pending->done(); });
    Result<platform::PictureHandle> picture = load->take();
    if (!picture) {
        // Nothing reaches the delegate for a picture that cannot be read; the caller may hear why.
        s.log->line("Plugin: file://" + imagePath + ": " + picture.error());
        if (takeImageFailed) takeImageFailed(picture.error());
        co_return;
    }
    if (takeImageDelegate) takeImageDelegate(*picture, imagePath);
}

void Plugin::DialogButtonCallback(const std::string& buttonName) {
    // An unknown button name, or a button whose function is empty, does nothing.
    if (buttonName == "positive" && positiveButtonFunction) positiveButtonFunction();
    else if (buttonName == "negative" && negativeButtonFunction) negativeButtonFunction();
}

void Plugin::PickDateCallback(const std::string& dateString) {
    auto date = DateTime::parseIso(dateString);
    if (!date) {
        services().log->line("Plugin: unreadable date \"" + dateString + "\"");
        return;
    }
    if (pickDateDelegate) pickDateDelegate(*date);
}

std::optional<DateTime> Plugin::parseTime(const std::string& text, DateTime today) {
    int h = -1, m = -1, s = -1;
    char tail = 0;
    // `tail` catches anything after the seconds: "14:05:00" fills three fields and passes,
    // "14:05:00x" fills four and "14:05" two, and both are refused.
    if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail) != 3) return std::nullopt;
    // `%d` also takes leading spaces and signs, so "+7:05:00" gets through the scan; this loop
    // refuses it.
    for (char c : text)
        if (c != ':' && (c < '0' || c > '9')) return std::nullopt;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    // The date comes from `today`; only the time of day is replaced, with the fraction of a second
    // set to zero.
    CivilTime c = today.civil();
    c.hour = h, c.minute = m, c.second = s, c.subTicks = 0;
    return DateTime::fromCivil(c, DateTimeKind::Local);
}

void Plugin::PickTimeCallback(const std::string& timeString) {
    // The answer is expected without seconds: "9:5" becomes "9:5:00", five past nine, while
    // "9:5:30" becomes "9:5:30:00" and is refused.
    auto time = parseTime(timeString + ":00", services().clock->now());
    if (!time) {
        services().log->line("Plugin: unreadable time \"" + timeString + "\"");
        return;
    }
    if (pickTimeDelegate) pickTimeDelegate(*time);
}

}  // namespace quorane
