#pragma once
// Local notifications with Android-style channels.
#include <string>
#include <vector>

#include "platform/datetime.h"

namespace quorane::platform {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // Default
    std::string group;   // empty: none
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<long> vibrationPattern;  // empty: none
    int lockScreenVisibility = 0;        // 0 Private
};

struct Notification {
    std::string title;
    std::string text;
    DateTime fireTime;
    std::string smallIcon;
    std::string largeIcon;
    // Which feature sent it ("relogio", "jejum"), so that a feature can cancel its own reminders only.
    std::string tag;
};

class Notifications {
public:
    virtual ~Notifications() = default;
    virtual void registerChannel(const NotificationChannel& channel) = 0;
    // Schedules the notification on the channel; returns its id.
    virtual int send(const Notification& notification, const std::string& channelId) = 0;
    // Cancels every scheduled notification and removes every shown one.
    virtual void cancelAll() = 0;
    // Cancels the scheduled notifications of one tag and removes its shown ones; the others stay.
    virtual void cancelTagged(const std::string& tag) = 0;
    // True when a notification scheduled for later arrives even while the app is not running; false where
    // it arrives only while the app is open (a page in a browser), which the screens that schedule say.
    virtual bool scheduledWhileClosed() const { return true; }
    // False when nothing sent here can be seen (no notification service answers on this device); the
    // screens that set reminders then say so instead of promising them.
    virtual bool available() const { return true; }
};

}  // namespace quorane::platform
