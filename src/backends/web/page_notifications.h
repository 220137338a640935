#pragma once
// Local notifications in the page: shown through the browser's notifications where the user allowed them,
// else as the notice line over the page. One due later waits in the page (and in its storage, to be armed
// again when the page opens again) and shows at its time while the page is open; a closed page shows
// nothing.
#include <string>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/notifications.h"

namespace quorane::backend {

class PageNotifications final : public platform::Notifications {
public:
    PageNotifications(const platform::Clock& clock, platform::Log& log) : clock_(clock), log_(log) {}

    void registerChannel(const platform::NotificationChannel&) override {}
    int send(const platform::Notification& notification, const std::string& channelId) override;
    void cancelAll() override;
    void cancelTagged(const std::string& tag) override;
    bool scheduledWhileClosed() const override { return false; }

private:
    const platform::Clock& clock_;
    platform::Log& log_;
};

}  // namespace quorane::backend
