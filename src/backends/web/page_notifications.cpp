#include "backends/web/page_notifications.h"

#include <emscripten.h>

#include <algorithm>

namespace quorane::backend {
namespace {

EM_JS(int, quoraneNotifySend, (const char* title, const char* text, const char* tag, double delayMs), {
    return Module.quoraneNotify.send(UTF8ToString(title), UTF8ToString(text), UTF8ToString(tag), delayMs);
});
// An empty tag: every reminder.
EM_JS(void, quoraneNotifyCancel, (const char* tag), {
    const t = UTF8ToString(tag);
    Module.quoraneNotify.cancel(t.length === 0 ? null : t);
});

}  // namespace

int PageNotifications::send(const platform::Notification& notification, const std::string&) {
    // The wait counts from the app's clock, which is the page's own.
    const double delayMs = std::max(0.0, (notification.fireTime - clock_.now()).totalSeconds() * 1000.0);
    if (delayMs > 0)
        log_.line("reminder at " + notification.fireTime.format("dd/MM/yyyy HH:mm") + ", shown if the page is open");
    return quoraneNotifySend(notification.title.c_str(), notification.text.c_str(), notification.tag.c_str(), delayMs);
}

void PageNotifications::cancelAll() { quoraneNotifyCancel(""); }

void PageNotifications::cancelTagged(const std::string& tag) {
    // A reminder sent without a tag is cancelled by cancelAll only.
    if (!tag.empty()) quoraneNotifyCancel(tag.c_str());
}

}  // namespace quorane::backend
