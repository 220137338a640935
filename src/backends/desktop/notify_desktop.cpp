/*
 * Shows desktop notifications through libnotify, now or at a set time, and hands later ones to
 * systemd user timers where it can, so that they fire with the app closed. What touches libnotify,
 * the timers or the state file is posted as a job to a single worker thread, and the order of
 * these jobs matters: the probe comes first, and a cancel comes after the timers it has to stop.
 * The callers and the worker share the pending list and the probe's results under mutex_. A later
 * notification waits as Deciding until the worker makes it Timer or InApp; pump() shows the InApp
 * ones when due and just forgets the others.
 */
#include "backends/desktop/notify_desktop.h"

#include <dlfcn.h>
#include <libnotify/notify.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>

#include <nlohmann/json.hpp>

namespace quorane::backend {
namespace {

constexpr const char* kAppName = "Quorane";
constexpr const char* kAppIcon = "quorane";
constexpr std::size_t kKeepShown = 64;  // shown notifications remembered for cancelAll

// Cuts the end only. The newline that a command prints after its answer would otherwise spoil the
// comparison with a state's name.
std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

std::string escapeMarkup(const std::string& text) {
    // The escaped copy belongs to the caller and has to go back through g_free. "a < b" comes out
    // as "a &lt; b".
    gchar* escaped = g_markup_escape_text(text.c_str(), gssize(text.size()));
    std::string out = escaped ? escaped : "";
    g_free(escaped);
    return out;
}

// A unit name that no other run of the app has used: the time in microseconds and the id.
std::string unitName(int id) {
    // Gives names such as quorane-notify-1234567-3. They hold only the prefix, digits and dashes,
    // which is what ownUnitName accepts, so the two must be changed together or timers of earlier
    // runs are no longer recognised.
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return "quorane-notify-" + std::to_string(us) + "-" + std::to_string(id);
}

// Only names this app made are ever passed to systemctl (the state file could have been edited).
bool ownUnitName(const std::string& name) {
    static const std::string kPrefix = "quorane-notify-";
    // Something has to follow the prefix, and 64 characters leave room for the longest name made
    // here: 15 for the prefix, 16 for today's microseconds, a dash and the id.
    if (name.size() <= kPrefix.size() || name.size() > 64 || name.compare(0, kPrefix.size(), kPrefix) != 0)
        return false;
    for (std::size_t i = kPrefix.size(); i < name.size(); ++i)
        if (!(std::isdigit(static_cast<unsigned char>(name[i])) || name[i] == '-')) return false;
    return true;
}

// libnotify, opened by the worker's first look for the notification service, so that what it brings (its
// picture and desktop-bus libraries) is neither loaded nor linked at start.
struct LibNotify {
    // The types are taken from the header's declarations through decltype, which does not refer to
    // the functions themselves and so needs no linking.
    decltype(&notify_init) init = nullptr;
    decltype(&notify_uninit) uninit = nullptr;
    decltype(&notify_get_server_info) serverInfo = nullptr;
    decltype(&notify_get_server_caps) serverCaps = nullptr;
    decltype(&notify_notification_new) create = nullptr;
    decltype(&notify_notification_set_app_name) setAppName = nullptr;
    decltype(&notify_notification_set_urgency) setUrgency = nullptr;
    decltype(&notify_notification_show) show = nullptr;
    decltype(&notify_notification_close) close = nullptr;

    // Nothing when the library or one of these functions is missing (then there is no notification service).
    static std::optional<LibNotify> open() {
        // RTLD_NOW resolves the library's symbols at once, so a broken installation shows here as
        // null and not at a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
        // afterwards.
        void* library = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) return std::nullopt;
        LibNotify l;
        const auto take = [library](auto& fn, const char* name) {
            // Inside the lambda decltype(fn) is a reference, so that is taken off to get the
            // function pointer type to cast to.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, name));
            return fn != nullptr;
        };
        if (!take(l.init, "notify_init") || !take(l.uninit, "notify_uninit") ||
            !take(l.serverInfo, "notify_get_server_info") || !take(l.serverCaps, "notify_get_server_caps") ||
            !take(l.create, "notify_notification_new") || !take(l.setAppName, "notify_notification_set_app_name") ||
            !take(l.setUrgency, "notify_notification_set_urgency") || !take(l.show, "notify_notification_show") ||
            !take(l.close, "notify_notification_close"))
            return std::nullopt;
        return l;  // kept open for the life of the process: the notifications it made live in it
    }
};

}  // namespace

// What the jobs keep between them. After the constructor has set the path, only code on the worker
// thread touches it, so it needs no lock.
struct DesktopNotifications::Worker {
    std::optional<LibNotify> lib;  // opened by the first look
    bool initialized = false;
    bool bodyMarkup = false;
    std::optional<std::string> systemdRun, systemctl, notifySend;
    // Each entry owns one reference to its notification, released when it leaves the queue.
    std::deque<std::pair<NotifyNotification*, std::string>> shown;  // with the tag of each
    // The same list as in the state file; each entry also carries its notification's tag.
    nlohmann::json units = nlohmann::json::array();                 // [{"unit": ..., "fireTime": ...}]
    std::string statePath;

    ~Worker() {
        // The notifications are released before the library is shut down. Releasing one does not
        // close it, so what is on the screen stays there.
        for (auto& [n, tag] : shown) g_object_unref(n);
        if (initialized) lib->uninit();
    }
};

// Jobs use these services until the destructor's last job has run, so they must outlive this
// object.
DesktopNotifications::DesktopNotifications(platform::Files& files, const platform::Resources& resources,
                                           const platform::Clock& clock, platform::Log& log, ProcessRunner& processes,
                                           Options options)
    : files_(files),
      resources_(resources),
      clock_(clock),
      log_(log),
      processes_(processes),
      options_(options),
      worker_(std::make_unique<Worker>()) {
    worker_->statePath = files_.dataPath() + "/notifications.json";
}

// The look for the notification service and the user timers runs on the worker, before every job that needs
// its answer: each of them starts it. The app starts it once its first frame is shown, so that a start-up
// spawns nothing and waits for no answer.
void DesktopNotifications::probe() {
    // Later calls return without waiting for the answer. That is enough for a caller that posts a
    // job next, since the job lines up behind the probe and finds its result.
    std::call_once(probeStarted_, [this] { postProbe(); });
}

void DesktopNotifications::postProbe() {
    const DateTime now = clock_.now();
    thread_.post([this, now] {
        Worker& w = *worker_;
        w.lib = LibNotify::open();
        // True only if the library was opened, so a job that has seen initialized set may use
        // w.lib without a further test.
        w.initialized = w.lib && w.lib->init(kAppName);
        bool server = false;
        if (w.initialized) {
            char *name = nullptr, *vendor = nullptr, *version = nullptr, *protocol = nullptr;
            // libnotify starts up even with no service on the bus, so the service counts as
            // present only once it has answered this question. The four strings are the caller's
            // to free.
            server = w.lib->serverInfo(&name, &vendor, &version, &protocol);
            g_free(name);
            g_free(vendor);
            g_free(version);
            g_free(protocol);
            if (server) {
                GList* caps = w.lib->serverCaps();
                // A service with this ability reads tags in the body, so text must be escaped for
                // it. One without it would show the escapes as they are, hence the flag.
                for (GList* c = caps; c; c = c->next)
                    if (c->data && std::string(static_cast<const char*>(c->data)) == "body-markup") w.bodyMarkup = true;
                g_list_free_full(caps, g_free);
            }
        }
        bool timers = false;
        if (options_.systemTimers) {
            w.systemdRun = findExecutable("systemd-run");
            w.systemctl = findExecutable("systemctl");
            w.notifySend = findExecutable("notify-send");
            // All three are needed: systemd-run sets a timer, systemctl stops it, and notify-send
            // is what the timer runs.
            if (w.systemdRun && w.systemctl && w.notifySend) {
                const ProcessResult r = processes_.run({*w.systemctl, "--user", "is-system-running"});
                // The printed state is compared, not the exit code, because systemctl also exits
                // with an error for states such as "degraded", in which timers still work.
                const std::string state = trim(r.output);
                timers = r.started &&
                         (state == "running" || state == "degraded" || state == "starting" || state == "initializing");
            }
        }
        // Timers of earlier runs whose time has passed are gone; the others stay known for cancelAll.
        if (auto bytes = files_.readAll(w.statePath)) {
            // Parsing without exceptions gives a discarded value for broken JSON. That is no
            // object, so a damaged file counts as having no timers.
            auto doc = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
            if (doc.is_object() && doc.contains("units") && doc["units"].is_array()) {
                for (auto& u : doc["units"]) {
                    // Entries are checked one by one, so a bad one is skipped without losing the
                    // rest.
                    if (!u.is_object() || !u.contains("unit") || !u["unit"].is_string()) continue;
                    if (!ownUnitName(u["unit"].get<std::string>())) continue;
                    auto when = DateTime::parseIso(u.value("fireTime", std::string()));
                    if (when && *when > now) w.units.push_back(u);
                }
            }
        }
        if (server)
            log_.line(timers ? "notifications: desktop service; reminders also go to user systemd timers, so they "
                               "fire when the app is closed"
                             : "notifications: desktop service; reminders fire while the app runs");
        else
            log_.line("notifications: no desktop notification service answers; nothing will be shown");
        {
            // The three values change together under the lock, so whoever sees probeDone_ also
            // sees the answers that belong to it.
            std::lock_guard lock(mutex_);
            server_ = server;
            timers_ = timers;
            probeDone_ = true;
        }
        probed_.notify_all();
    });
}

DesktopNotifications::~DesktopNotifications() {
    // Jobs still queued (shows, timers) run before the worker stops; then its state is released there.
    thread_.post([this] { worker_.reset(); });
}

// Blocks the caller for up to 1.5 seconds, until the probe has reported. If it has not by then,
// the answer is the value server_ holds so far.
bool DesktopNotifications::serverAvailable() {
    probe();
    std::unique_lock lock(mutex_);
    probed_.wait_for(lock, std::chrono::milliseconds(1500), [this] { return probeDone_; });
    return server_;
}

bool DesktopNotifications::available() const {
    std::lock_guard lock(mutex_);
    // Says yes until the probe has ended. Unlike serverAvailable it neither starts the probe nor
    // waits.
    return !probeDone_ || server_;
}

bool DesktopNotifications::timersAvailable() {
    // Starts the probe but does not wait for it, so an early call may not have its result yet.
    probe();
    std::lock_guard lock(mutex_);
    return timers_;
}

std::size_t DesktopNotifications::pendingCount() const {
    // Counts reminders given to a timer too, until pump() drops them at their time.
    std::lock_guard lock(mutex_);
    return pending_.size();
}

void DesktopNotifications::registerChannel(const platform::NotificationChannel& channel) {
    // Registering an id again replaces the channel. The table has no lock, so this and send()
    // belong on the same thread.
    channels_[channel.id] = channel;
}

std::string DesktopNotifications::iconFor(const platform::Notification& n) const {
    // The large icon is preferred, then the small one. When neither has a picture file, the app's
    // icon name is returned in place of a path.
    for (const std::string* name : {&n.largeIcon, &n.smallIcon}) {
        if (name->empty()) continue;
        if (auto path = resources_.locate("img/" + *name, {".png"})) return *path;
    }
    return kAppIcon;
}

std::string DesktopNotifications::urgencyFor(const std::string& channelId) {
    auto it = channels_.find(channelId);
    if (it == channels_.end()) {
        if (!channelId.empty()) log_.line("notification on an unregistered channel: " + channelId);
        return "normal";
    }
    // An importance of 2 is still "low" and 3 is "normal"; no channel leads to anything more
    // urgent.
    return it->second.importance <= 2 ? "low" : "normal";
}

int DesktopNotifications::send(const platform::Notification& notification, const std::string& channelId) {
    probe();
    // Shared between the pending list and the worker's job, so a cancel can clear the list while
    // the job is still at work on it.
    auto p = std::make_shared<Pending>();
    p->id = nextId_++;
    p->n = notification;
    p->icon = iconFor(notification);
    p->urgency = urgencyFor(channelId);
    // Due already: it goes straight to show() and does not enter the pending list, but still gets
    // an id.
    if (notification.fireTime <= clock_.now()) {
        show(p->n.title, p->n.text, p->icon, p->urgency, p->n.tag);
        return p->id;
    }
    bool timers = false;
    {
        std::lock_guard lock(mutex_);
        // While the probe is running, timers are taken as possible and the choice is left to the
        // worker, whose job comes after the probe. Once it is known that there are none, the app
        // keeps the reminder itself.
        timers = options_.systemTimers && (!probeDone_ || timers_);
        p->delivery = timers ? Delivery::Deciding : Delivery::InApp;
        // The state is set and the entry listed before the job is posted; the other way round,
        // this could overwrite the worker's decision.
        pending_.push_back(p);
    }
    if (timers) scheduleTimer(p);
    return p->id;
}

void DesktopNotifications::scheduleTimer(std::shared_ptr<Pending> pending) {
    thread_.post([this, pending] {
        Worker& w = *worker_;
        bool useTimer = false;
        {
            // The flag is copied and the lock let go, so that pump() does not stand still while
            // systemd-run is at work.
            std::lock_guard lock(mutex_);
            useTimer = timers_;
        }
        // One that is nearly due is shown by the app itself: a timer could not be set up in time.
        if (useTimer && (pending->n.fireTime - clock_.now()).totalSeconds() < 3) useTimer = false;
        if (useTimer) {
            const std::string unit = unitName(pending->id);
            // notify-send passes the body on to the same service, so it is escaped by the same
            // rule as in show().
            const std::string text = w.bodyMarkup ? escapeMarkup(pending->n.text) : pending->n.text;
            const ProcessResult r =
                processes_.run(timerCommand(*w.systemdRun, *w.notifySend, unit, pending->n.fireTime, pending->n.title,
                                            text, pending->icon, pending->urgency));
            if (r.started && r.exitCode == 0) {
                {
                    std::lock_guard lock(mutex_);
                    // From here on pump() drops the reminder when due instead of showing it, so it
                    // does not appear twice.
                    pending->delivery = Delivery::Timer;
                }
                // The whole list is written anew for each timer. It is the only way a later run of
                // the app learns the unit names it must stop.
                w.units.push_back({{"unit", unit}, {"fireTime", pending->n.fireTime.iso()}, {"tag", pending->n.tag}});
                const std::string doc = nlohmann::json{{"units", w.units}}.dump(2);
                auto written = files_.writeAll(
                    w.statePath, std::span(reinterpret_cast<const std::uint8_t*>(doc.data()), doc.size()));
                // The timer is set and will fire all the same; what is lost is that a later run
                // could cancel it.
                if (!written) log_.line("cannot record the reminder timers: " + written.error());
            } else {
                log_.line("cannot set a user timer for a reminder (" +
                          (r.started ? "exit " + std::to_string(r.exitCode) : r.error) +
                          "); it fires while the app runs");
                useTimer = false;
            }
        }
        // Each path without a timer ends here. A reminder left at Deciding would stay in the list
        // for good, as pump() passes those over.
        if (!useTimer) {
            std::lock_guard lock(mutex_);
            pending->delivery = Delivery::InApp;
        }
    });
}

void DesktopNotifications::pump() {
    std::vector<std::shared_ptr<Pending>> due;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return;
        const DateTime now = clock_.now();
        for (auto it = pending_.begin(); it != pending_.end();) {
            Pending& p = **it;
            // One that comes due while the worker is still deciding waits for a later pump(),
            // since showing it now could double what a timer shows.
            if (p.n.fireTime > now || p.delivery == Delivery::Deciding) {
                ++it;
                continue;
            }
            if (p.delivery == Delivery::InApp) due.push_back(*it);  // a timer shows the others
            it = pending_.erase(it);
        }
    }
    // The due ones were collected first so that show() runs without the lock.
    for (auto& p : due) show(p->n.title, p->n.text, p->icon, p->urgency, p->n.tag);
}

void DesktopNotifications::showNow(const std::string& title, const std::string& text) {
    show(title, text, kAppIcon, "normal");
}

void DesktopNotifications::show(const std::string& title, const std::string& text, const std::string& icon,
                                const std::string& urgency, const std::string& tag) {
    probe();
    // The strings are captured by value, because the job may run after the caller's own are gone.
    thread_.post([this, title, text, icon, urgency, tag] {
        Worker& w = *worker_;
        bool server = false;
        {
            std::lock_guard lock(mutex_);
            server = server_;
        }
        if (!server || !w.initialized) {
            log_.line("notification not shown (no notification service): " + title);
            return;
        }
        const std::string body = w.bodyMarkup ? escapeMarkup(text) : text;
        // The new object comes with one reference. If showing fails it is released below; if it
        // succeeds the reference passes to the shown queue.
        NotifyNotification* n = w.lib->create(title.c_str(), body.c_str(), icon.c_str());
        w.lib->setAppName(n, kAppName);
        w.lib->setUrgency(n, urgency == "low" ? NOTIFY_URGENCY_LOW : NOTIFY_URGENCY_NORMAL);
        GError* error = nullptr;
        if (!w.lib->show(n, &error)) {
            log_.line("notification not shown: " + std::string(error ? error->message : "unknown error"));
            if (error) g_error_free(error);
            g_object_unref(n);
            return;
        }
        w.shown.emplace_back(n, tag);
        // The 65th notification pushes out the oldest, which may still be on the screen but can no
        // longer be closed by a cancel.
        while (w.shown.size() > kKeepShown) {
            g_object_unref(w.shown.front().first);
            w.shown.pop_front();
        }
    });
}

void DesktopNotifications::cancelAll() {
    probe();
    {
        std::lock_guard lock(mutex_);
        // A job that is already queued keeps its own hold on its reminder and may still set a
        // timer for it, which the job posted below then stops.
        pending_.clear();
    }
    // Runs after every timer job posted before it, so no timer set up for a cancelled reminder survives.
    thread_.post([this] {
        Worker& w = *worker_;
        if (!w.units.empty()) {
            // The probe looks for systemctl only when timers are switched on, yet the state file
            // may list timers from a run that had them, so it is searched for here if need be.
            const auto systemctl = w.systemctl ? w.systemctl : findExecutable("systemctl");
            if (systemctl)
                for (auto& u : w.units)
                    processes_.run({*systemctl, "--user", "stop", "--quiet", u["unit"].get<std::string>() + ".timer"});
        }
        // The file is removed even when no timer is known, since it can still list ones whose time
        // has passed.
        if (!w.units.empty() || files_.exists(w.statePath)) {
            w.units = nlohmann::json::array();
            files_.remove(w.statePath);
        }
        // Closing takes the notification off the screen, and unref gives up our hold on it. The
        // queue is emptied right after, so the destructor does not release the same ones again.
        for (auto& [n, tag] : w.shown) {
            w.lib->close(n, nullptr);
            g_object_unref(n);
        }
        w.shown.clear();
    });
}

void DesktopNotifications::cancelTagged(const std::string& tag) {
    probe();
    {
        std::lock_guard lock(mutex_);
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [&tag](const std::shared_ptr<Pending>& p) { return p->n.tag == tag; }),
                       pending_.end());
    }
    // As cancelAll, for the timers and shown notifications of this tag only; timers of earlier runs are known
    // by the tag kept with their unit name.
    thread_.post([this, tag] {
        Worker& w = *worker_;
        auto kept = nlohmann::json::array();
        const auto systemctl = w.systemctl ? w.systemctl : findExecutable("systemctl");
        bool changed = false;
        // Sorts the timers into those to keep and those to stop. The list and the file are
        // replaced only if at least one was stopped.
        for (auto& u : w.units) {
            if (u.value("tag", std::string()) != tag) {
                kept.push_back(u);
                continue;
            }
            changed = true;
            if (systemctl)
                processes_.run({*systemctl, "--user", "stop", "--quiet", u["unit"].get<std::string>() + ".timer"});
        }
        if (changed) {
            w.units = std::move(kept);
            const std::string doc = nlohmann::json{{"units", w.units}}.dump(2);
            auto written =
                files_.writeAll(w.statePath, std::span(reinterpret_cast<const std::uint8_t*>(doc.data()), doc.size()));
            if (!written) log_.line("cannot record the reminder timers: " + written.error());
        }
        // Entries exist only if the library was opened, so w.lib holds a value inside this loop.
        for (auto it = w.shown.begin(); it != w.shown.end();) {
            if (it->second != tag) {
                ++it;
                continue;
            }
            w.lib->close(it->first, nullptr);
            g_object_unref(it->first);
            it = w.shown.erase(it);
        }
    });
}

std::string DesktopNotifications::onCalendar(DateTime when) {
    const CivilTime c = when.civil();
    char buffer[32];
    // Padded to fixed widths, so month 3 is written 03. With a four-digit year that makes 19
    // characters. The text names no time zone, and systemd then reads it as local time.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return buffer;
}

std::string DesktopNotifications::environmentSafe(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Control characters become spaces, except newline and tab, so a bell between two letters
        // turns into a gap. Bytes from 0x80 up are left alone, which keeps UTF-8 text whole.
        if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7f) c = ' ';
    }
    return out;
}

std::vector<std::string> DesktopNotifications::timerCommand(const std::string& systemdRun,
                                                            const std::string& notifySend, const std::string& unit,
                                                            DateTime when, const std::string& title,
                                                            const std::string& text, const std::string& icon,
                                                            const std::string& urgency) {
    // Title, text and icon travel as environment variables, because systemd gives '$' and '%' in a
    // command line a meaning of their own, while a ${NAME} is filled in as part of one argument,
    // spaces included. The first "--" ends systemd-run's options and the second those of
    // notify-send, so a title that begins with '-' is still a title. AccuracySec is set because a
    // timer may otherwise fire up to a minute late.
    return {systemdRun,
            "--user",
            "--quiet",
            "--collect",
            "--unit=" + unit,
            "--on-calendar=" + onCalendar(when),
            "--timer-property=AccuracySec=1s",
            "--setenv=QUORANE_TITLE=" + environmentSafe(title),
            "--setenv=QUORANE_TEXT=" + environmentSafe(text),
            "--setenv=QUORANE_ICON=" + environmentSafe(icon),
            "--",
            notifySend,
            std::string("--app-name=") + kAppName,
            "--urgency=" + urgency,
            "--icon=${QUORANE_ICON}",
            "--",
            "${QUORANE_TITLE}",
            "${QUORANE_TEXT}"};
}

}  // namespace quorane::backend
