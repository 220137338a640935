#pragma once
// Local notifications on the desktop's notification service (org.freedesktop.Notifications, via libnotify).
// A notification whose time has come shows at once. A later one waits in the app and shows at its time
// while the app runs; where the user's systemd instance is reachable (and notify-send is installed) it is
// also handed to a transient user timer, so that it fires at its time even when the app is closed; the
// timer's unit names are kept in the data folder ("notifications.json") so that cancelling all can stop
// them in a later run. Every libnotify and D-Bus call runs on one worker thread, and none before the app's
// first frame (see probe()).
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/system_desktop.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/resources.h"

namespace quorane::backend {

class DesktopNotifications final : public platform::Notifications {
public:
    struct Options {
        bool systemTimers = true;  // hand future notifications to user systemd timers where possible
    };
    DesktopNotifications(platform::Files& files, const platform::Resources& resources, const platform::Clock& clock,
                         platform::Log& log, ProcessRunner& processes, Options options);
    ~DesktopNotifications() override;

    void registerChannel(const platform::NotificationChannel& channel) override;
    int send(const platform::Notification& notification, const std::string& channelId) override;
    void cancelAll() override;
    void cancelTagged(const std::string& tag) override;
    // False once the first look found no notification service (never waits for that look).
    bool available() const override;

    // Main thread, once per frame: shows the waiting notifications whose time has come.
    void pump();
    // Shows a notification now, outside any channel ("Texto copiado").
    void showNow(const std::string& title, const std::string& text);
    // Starts the look for the notification service and the user timers (once; on the worker). Every call that
    // needs its answer starts it too; the app starts it after its first frame.
    void probe();
    // True when a notification service answers (waits a moment for the first answer).
    bool serverAvailable();
    // Notifications that wait for their time in this run.
    std::size_t pendingCount() const;
    // True when future notifications go to user timers as well (known once the first answer came).
    bool timersAvailable();

    // The argv that makes a transient user timer show a notification at `when`. The texts travel as
    // environment values of the unit, never as part of its command line.
    static std::vector<std::string> timerCommand(const std::string& systemdRun, const std::string& notifySend,
                                                 const std::string& unit, DateTime when, const std::string& title,
                                                 const std::string& text, const std::string& icon,
                                                 const std::string& urgency);
    // "YYYY-MM-DD HH:MM:SS" (local time) as a calendar event.
    static std::string onCalendar(DateTime when);
    // A text as the value of an environment variable: control characters other than tab and line feed
    // become spaces.
    static std::string environmentSafe(const std::string& text);

private:
    enum class Delivery { Deciding, InApp, Timer };
    struct Pending {
        int id = 0;
        platform::Notification n;
        std::string icon;
        std::string urgency;
        Delivery delivery = Delivery::InApp;
    };
    struct Worker;  // state that only the worker thread touches

    std::string iconFor(const platform::Notification& n) const;
    std::string urgencyFor(const std::string& channelId);
    void show(const std::string& title, const std::string& text, const std::string& icon, const std::string& urgency,
              const std::string& tag = {});
    void scheduleTimer(std::shared_ptr<Pending> pending);
    void postProbe();

    platform::Files& files_;
    const platform::Resources& resources_;
    const platform::Clock& clock_;
    platform::Log& log_;
    ProcessRunner& processes_;
    Options options_;
    std::map<std::string, platform::NotificationChannel> channels_;
    int nextId_ = 1;

    mutable std::mutex mutex_;
    mutable std::condition_variable probed_;
    std::once_flag probeStarted_;
    bool probeDone_ = false;
    bool server_ = false;
    bool timers_ = false;
    std::vector<std::shared_ptr<Pending>> pending_;

    std::unique_ptr<Worker> worker_;
    SerialWorker thread_;  // last member: stopped first, before the state its jobs use goes away
};

}  // namespace quorane::backend
