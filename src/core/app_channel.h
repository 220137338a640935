#pragma once
// The app's notification channel, used by every local notification and registered again before each one.
#include "platform/notifications.h"

namespace quorane {

inline platform::NotificationChannel appChannel() {
    platform::NotificationChannel c;
    c.id = "default_channel";
    c.name = "Default Channel";
    c.description = "Generic Notification";
    c.importance = 3;  // Default
    c.group.clear();
    c.canBypassDnd = false;
    c.canShowBadge = false;
    c.enableLights = false;
    c.enableVibration = false;
    c.vibrationPattern.clear();
    c.lockScreenVisibility = 0;  // Private
    return c;
}

}  // namespace quorane
