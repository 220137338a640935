#include "backends/web/page_permissions.h"

#include <emscripten.h>

namespace quorane::backend {
namespace {

// 1 granted, 0 not (yet), -1 refused or not offered by the browser.
EM_JS(int, quoraneNotifyPermission, (), {
    const p = Module.quoraneNotify.permission();
    return p === 'granted' ? 1 : p === 'default' ? 0 : -1;
});
EM_JS(void, quoraneNotifyAsk, (), { Module.quoraneNotify.ask(); });

}  // namespace

bool PagePermissions::has(const std::string& permission) const {
    return permission == kNotificationPermission && quoraneNotifyPermission() == 1;
}

void PagePermissions::request(const std::string& permission) {
    if (permission != kNotificationPermission) {
        log_.line("the browser has no permission " + permission + " to give");
        return;
    }
    // Refused before (or not offered): the browser asks no more, and reminders show over the page.
    if (quoraneNotifyPermission() < 0) {
        log_.line("notifications are not allowed for this page: reminders show over the page while it is open");
        return;
    }
    quoraneNotifyAsk();
}

}  // namespace quorane::backend
