// Local notifications: timing, the user timer's command line, and delivery to a notification service. The
// delivery test runs its own message bus (dbus-daemon) with a small org.freedesktop.Notifications server.
#if defined(QUORANE_HAS_DESKTOP)
#include <gio/gio.h>
#include <libnotify/notify.h>
#include <signal.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "backends/common/file_resources.h"
#include "backends/common/posix_files.h"
#include "backends/desktop/notify_desktop.h"
#include "services_support.h"

namespace quorane::backend {
namespace {

using testing_desktop::CapturingLog;
using testing_desktop::TempDir;
using testing_desktop::waitFor;

// Root of the test resources. The delivery test expects icon files under its img directory.
const std::string kData = std::string(QUORANE_TEST_DATA) + "/desktop";

// Time moves only through advance(), so tests can cross hours or a whole day without sleeping. The
// lock lets the test move the clock while another thread reads it.
class FakeClock final : public platform::Clock {
public:
    DateTime now() const override {
        std::lock_guard lock(mutex_);
        return t_;
    }
    void advance(double seconds) {
        std::lock_guard lock(mutex_);
        t_ = t_.addSeconds(seconds);
    }

private:
    mutable std::mutex mutex_;
    // Fixed start at 09:00 on 1 March 2025; the expected calendar strings are worked out from it,
    // for example two hours later is 11:00:00.
    DateTime t_ = DateTime::local(2025, 3, 1, 9, 0, 0);
};

platform::NotificationChannel appChannel() {
    platform::NotificationChannel c;
    // The same id is passed to send() throughout the tests.
    c.id = "default_channel";
    c.name = "Default Channel";
    c.description = "Generic Notification";
    return c;
}

// Only the large icon varies, and its path is what the delivery test compares. The body is derived
// from the title, so "Oração" gives "texto de Oração".
platform::Notification note(const std::string& title, DateTime when, const std::string& icon = "icon_0") {
    platform::Notification n;
    n.title = title;
    n.text = "texto de " + title;
    n.fireTime = when;
    n.smallIcon = "icon_0";
    n.largeIcon = icon;
    return n;
}

TEST(DesktopNotifyCommand, TextsTravelAsValuesNeverAsCommandLine) {
    // Mixes shell substitution, backticks, variables, an option look-alike, a control character, a
    // newline and a percent sequence, each of which a shell, an option parser or systemd could act
    // on.
    const std::string hostile = "$(touch /tmp/x) ; `id` ${HOME} $HOME --help \x01\n%h";
    const auto argv = DesktopNotifications::timerCommand("/usr/bin/systemd-run", "/usr/bin/notify-send",
                                                         "quorane-notify-1-2", DateTime::local(2025, 3, 1, 7, 5, 0),
                                                         hostile, "corpo", "/icons/a.png", "normal");
    // Guards the fixed positions read below, both from the front and counted back from the end.
    ASSERT_GE(argv.size(), 4u);
    EXPECT_EQ(argv[0], "/usr/bin/systemd-run");
    EXPECT_EQ(argv[1], "--user");
    EXPECT_NE(std::find(argv.begin(), argv.end(), "--on-calendar=2025-03-01 07:05:00"), argv.end());
    EXPECT_NE(std::find(argv.begin(), argv.end(), "--unit=quorane-notify-1-2"), argv.end());
    // The title reaches the unit only as an environment value, its control characters made spaces.
    std::string expected = "--setenv=QUORANE_TITLE=$(touch /tmp/x) ; `id` ${HOME} $HOME --help  \n%h";
    // The \x01 becomes a space, which gives two spaces after --help, while the newline and %h stay
    // as they were.
    EXPECT_NE(std::find(argv.begin(), argv.end(), expected), argv.end());
    const auto command = std::find(argv.begin(), argv.end(), "/usr/bin/notify-send");
    ASSERT_NE(command, argv.end());
    // The "--" ends systemd-run's own options, so what follows is the command to run. Stepping
    // back one is valid because argv[0] is a different path, so the match cannot be the first
    // element.
    EXPECT_EQ(*(command - 1), "--");
    // "touch" occurs in the hostile title and serves as its marker: no argument from notify-send
    // onwards may contain it.
    for (auto it = command; it != argv.end(); ++it) EXPECT_EQ(it->find("touch"), std::string::npos) << *it;
    // These stay literal placeholders in the command line. systemd fills them in from the unit's
    // environment when it starts the command, each as a single argument, so spaces or quotes in a
    // text cannot split it.
    EXPECT_EQ(argv[argv.size() - 2], "${QUORANE_TITLE}");
    EXPECT_EQ(argv.back(), "${QUORANE_TEXT}");
    // A second "--", this time for notify-send, so a title that begins with a dash is not taken
    // for an option.
    EXPECT_EQ(argv[argv.size() - 3], "--");
}

TEST(DesktopNotifyCommand, CalendarTimeIsLocalAndPadded) {
    // Single digits are padded to two, as in month 1 and day 9 giving 01-09, and midnight is
    // written 00.
    EXPECT_EQ(DesktopNotifications::onCalendar(DateTime::local(2026, 1, 9, 0, 3, 4)), "2026-01-09 00:03:04");
    EXPECT_EQ(DesktopNotifications::onCalendar(DateTime::local(2025, 12, 31, 23, 59, 59)), "2025-12-31 23:59:59");
}

class DesktopNotify : public ::testing::Test {
protected:
    TempDir dir;
    PosixFiles files{dir.path()};
    FileResources resources{{kData}};
    FakeClock clock;
    CapturingLog log;
    ProcessRunner processes;
};

TEST_F(DesktopNotify, LaterNotificationsWaitForTheirTimeAndCancelAllDropsThem) {
    // With {false} reminders stay inside the app and are shown by pump(); the tests that pass
    // {true} see them handed to systemd-run.
    DesktopNotifications n(files, resources, clock, log, processes, {false});
    n.registerChannel(appChannel());
    const int now = n.send(note("agora", clock.now()), "default_channel");
    const int later = n.send(note("depois", clock.now().addSeconds(60)), "default_channel");
    const int much = n.send(note("amanhã", clock.now().addDays(1)), "default_channel");
    EXPECT_NE(now, later);
    EXPECT_NE(later, much);
    // "agora" is due at once and so is not pending; the two later ones are.
    EXPECT_EQ(n.pendingCount(), 2u);
    n.pump();
    EXPECT_EQ(n.pendingCount(), 2u);
    // One second past the 60-second reminder and far short of the one due tomorrow, so exactly one
    // leaves the list.
    clock.advance(61);
    n.pump();
    EXPECT_EQ(n.pendingCount(), 1u);
    n.cancelAll();
    EXPECT_EQ(n.pendingCount(), 0u);
    // Moves past the time of the cancelled reminder for the next day, to show that it does not
    // come back.
    clock.advance(86400);
    n.pump();
    EXPECT_EQ(n.pendingCount(), 0u);
}

// Stand-ins for systemctl, systemd-run and notify-send that record their calls, first on PATH.
class FakeSystemd {
public:
    // The directory goes in front of PATH, so these scripts are found before installed programs,
    // while the rest of PATH stays because the scripts need dirname and basename. Build it before
    // the DesktopNotifications under test, so that its lookups meet the scripts.
    explicit FakeSystemd(const std::string& dir) : dir_(dir) {
        for (const char* name : {"systemctl", "systemd-run", "notify-send"}) {
            const std::string path = dir_ + "/" + name;
            std::ofstream script(path);
            // Each call appends one line to the file "calls": the script's name and its arguments,
            // each followed by the byte 037. Spaces inside an argument therefore survive, but a
            // newline in one would split the record. For "systemctl --user is-system-running" the
            // second argument matches and the script answers "running", as a live user manager
            // would.
            script << "#!/bin/sh\n"
                   << "d=\"$(dirname \"$0\")\"\n"
                   << "{ printf '%s\\037' \"$(basename \"$0\")\" \"$@\"; printf '\\n'; } >> \"$d/calls\"\n"
                   << "[ \"$2\" = is-system-running ] && echo running\n"
                   << "exit 0\n";
            script.close();
            // The scripts need the execute bit to be started as programs; an ofstream creates
            // plain files. Closing the stream first makes sure the text has been written out.
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        }
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "/usr/bin:/bin";
        setenv("PATH", (dir_ + ":" + savedPath_).c_str(), 1);
    }
    // If PATH was unset before, this leaves the fallback value in place.
    ~FakeSystemd() { setenv("PATH", savedPath_.c_str(), 1); }
    // Every call so far, as its arguments.
    std::vector<std::vector<std::string>> calls() const {
        // Before the first call the file does not exist; reading then fails at once and the result
        // is empty, which the tests use to show that a program was not run.
        std::vector<std::vector<std::string>> out;
        std::ifstream in(dir_ + "/calls");
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> args;
            std::string a;
            for (char c : line) {
                // The separator ends an argument rather than standing between two, so the last one
                // is stored too: "stop", 037, "x.timer", 037 gives two entries and leaves nothing
                // over.
                if (c == '\037') {
                    args.push_back(a);
                    a.clear();
                } else {
                    a += c;
                }
            }
            out.push_back(args);
        }
        return out;
    }
    // Compares the first entry, which is the script's base name without its directory.
    std::vector<std::vector<std::string>> callsOf(const std::string& program) const {
        std::vector<std::vector<std::string>> out;
        for (auto& c : calls())
            if (!c.empty() && c[0] == program) out.push_back(c);
        return out;
    }

private:
    std::string dir_;
    std::string savedPath_;
};

// Whole arguments only: looking for "stop" does not match a longer argument that contains it.
bool has(const std::vector<std::string>& args, const std::string& a) {
    return std::find(args.begin(), args.end(), a) != args.end();
}

TEST_F(DesktopNotify, FutureRemindersGoToUserTimersThatCancelAllStops) {
    // Declared before FakeSystemd, so PATH is restored before the directory it points to is
    // removed.
    TempDir bin;
    FakeSystemd systemd(bin.path());
    const std::string state = dir.path() + "/notifications.json";
    {
        DesktopNotifications n(files, resources, clock, log, processes, {true});
        n.registerChannel(appChannel());
        n.send(note("Propósito das 7h", clock.now().addHours(2)), "default_channel");
        // The hand-over to systemd finishes some time after send() returns, and the state file is
        // the sign that it is done. Only then are the recorded calls read.
        ASSERT_TRUE(waitFor([&] { return files.exists(state); }));
        EXPECT_TRUE(n.timersAvailable());
        auto runs = systemd.callsOf("systemd-run");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_TRUE(has(runs[0], "--on-calendar=2025-03-01 11:00:00"));
        EXPECT_TRUE(has(runs[0], "--setenv=QUORANE_TITLE=Propósito das 7h"));
        // The timer shows it: the app does not show it again at its time.
        clock.advance(2 * 3600 + 1);
        // The clock is now one second past 11:00, the reminder's time, and it must not be left
        // waiting in the app.
        n.pump();
        EXPECT_EQ(n.pendingCount(), 0u);
    }
    // A later run still knows the timer (its time is still ahead for that run) and stops it.
    FakeClock early;
    auto bytes = files.readAll(state);
    ASSERT_TRUE(bytes);
    const std::string text(bytes->begin(), bytes->end());
    ASSERT_NE(text.find("quorane-notify-"), std::string::npos);
    // Cuts the unit name out of the JSON: from the prefix up to the next double quote, which
    // closes the string. An entry "quorane-notify-1-2" yields exactly that, without the quotes.
    const std::string unit = text.substr(text.find("quorane-notify-"),
                                         text.find('"', text.find("quorane-notify-")) - text.find("quorane-notify-"));
    // A name that was not made by the app is never passed on.
    const std::string tampered = "{\"units\": [{\"unit\": \"" + unit +
                                 "\", \"fireTime\": \"2025-03-01T11:00:00\"}, {\"unit\": \"--help\", "
                                 "\"fireTime\": \"2025-03-01T11:00:00\"}]}";
    ASSERT_TRUE(
        files.writeAll(state, std::span(reinterpret_cast<const std::uint8_t*>(tampered.data()), tampered.size())));
    {
        // The early clock still reads 09:00, so the stored 11:00 timer counts as ahead. No channel
        // is registered and nothing is sent: what this object knows comes from the file.
        DesktopNotifications n(files, resources, early, log, processes, {true});
        n.cancelAll();
        // The state file goes away once cancelAll has dealt with its entries, so the stop calls
        // are counted after that.
        ASSERT_TRUE(waitFor([&] { return !files.exists(state); }));
    }
    std::vector<std::vector<std::string>> stops;
    for (auto& c : systemd.callsOf("systemctl"))
        if (has(c, "stop")) stops.push_back(c);
    // The file listed two entries, but only the one with the app's own name may lead to a stop.
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_TRUE(has(stops[0], "--user"));
    // The state file holds the bare unit name; the stop command adds the .timer suffix.
    EXPECT_TRUE(has(stops[0], unit + ".timer"));
}

// Cancelling one tag leaves the others' reminders, waiting in the app and handed to timers, even those a
// later run only knows from the state file.
TEST_F(DesktopNotify, CancellingATagStopsOnlyItsOwnReminders) {
    {
        DesktopNotifications n(files, resources, clock, log, processes, {false});
        n.registerChannel(appChannel());
        auto clockNote = note("Relógio de Oração", clock.now().addHours(3));
        clockNote.tag = "relogio";
        auto fastNote = note("Jejum Encerrado!", clock.now().addHours(16));
        fastNote.tag = "jejum";
        n.send(clockNote, "default_channel");
        n.send(fastNote, "default_channel");
        n.cancelTagged("relogio");
        EXPECT_EQ(n.pendingCount(), 1u);
        // One second past the remaining reminder, so pump() shows it and the list empties. The
        // clock keeps this value, 01:00:01 on 2 March, and the times in the second half are
        // counted from there.
        clock.advance(16 * 3600 + 1);
        n.pump();
        EXPECT_EQ(n.pendingCount(), 0u);
    }
    TempDir bin;
    FakeSystemd systemd(bin.path());
    const std::string state = dir.path() + "/notifications.json";
    {
        DesktopNotifications n(files, resources, clock, log, processes, {true});
        n.registerChannel(appChannel());
        auto clockNote = note("Relógio de Oração", clock.now().addHours(3));
        clockNote.tag = "relogio";
        auto fastNote = note("Jejum Encerrado!", clock.now().addHours(16));
        fastNote.tag = "jejum";
        n.send(clockNote, "default_channel");
        n.send(fastNote, "default_channel");
        // Both timers must have been requested before the block ends, because the next object
        // learns of them only through the state file.
        ASSERT_TRUE(waitFor([&] { return systemd.callsOf("systemd-run").size() == 2; }));
    }
    {
        DesktopNotifications n(files, resources, clock, log, processes, {true});
        // The object is destroyed right after this call and the test does not wait, so the stop
        // and the rewritten state file must be complete when its destructor returns.
        n.cancelTagged("relogio");
    }
    std::vector<std::vector<std::string>> stops;
    for (auto& c : systemd.callsOf("systemctl"))
        if (has(c, "stop")) stops.push_back(c);
    // Two timers were made and one is stopped; the state file must then still list the other one.
    ASSERT_EQ(stops.size(), 1u);
    auto bytes = files.readAll(state);
    ASSERT_TRUE(bytes);
    const std::string text(bytes->begin(), bytes->end());
    // The search includes the JSON quotes, so it matches the tag as a whole string and not part of
    // some other text.
    EXPECT_NE(text.find("\"jejum\""), std::string::npos);
    EXPECT_EQ(text.find("\"relogio\""), std::string::npos);
}

TEST_F(DesktopNotify, ANearlyDueReminderIsShownByTheAppItself) {
    TempDir bin;
    FakeSystemd systemd(bin.path());
    DesktopNotifications n(files, resources, clock, log, processes, {true});
    n.registerChannel(appChannel());
    n.send(note("já", clock.now().addSeconds(1)), "default_channel");
    EXPECT_EQ(n.pendingCount(), 1u);
    clock.advance(2);
    // Once the decision is made the app shows it itself: no timer for something one second away.
    ASSERT_TRUE(waitFor([&] {
        // Pumped on every try because the choice between timer and app is made in the background,
        // and the reminder leaves the list only in a pump() after that choice.
        n.pump();
        return n.pendingCount() == 0;
    }));
    // systemctl was asked, so timers were considered, yet systemd-run was not called: the app kept
    // this one by choice and not for lack of systemd.
    EXPECT_FALSE(systemd.callsOf("systemctl").empty());
    EXPECT_TRUE(systemd.callsOf("systemd-run").empty());
}

// ---- A notification service on a private bus -----------------------------------------------------------

const char* kIntrospection = R"(<node><interface name='org.freedesktop.Notifications'>
<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>
<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>
<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/></method>
<method name='CloseNotification'><arg type='u' direction='in'/></method>
<method name='GetCapabilities'><arg type='as' direction='out'/></method>
<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>
<arg type='s' direction='out'/><arg type='s' direction='out'/></method>
</interface></node>)";

// Runs a private bus and answers on it as the desktop's notification service. The constructor
// starts dbus-daemon and then a thread that owns the GLib loop; that thread records calls under
// mutex_ and the test reads copies of the records. If a step fails, running() stays false and the
// test skips itself.
class FakeNotificationServer {
public:
    struct Shown {
        std::string app, icon, summary, body;
        unsigned id = 0;
    };

    explicit FakeNotificationServer(ProcessRunner& processes) {
        auto daemon = findExecutable("dbus-daemon");
        if (!daemon) return;
        // With --fork the command returns once the daemon is up, after printing the bus address on
        // the first line and the process id on the second.
        const ProcessResult r = processes.run({*daemon, "--session", "--fork", "--print-address=1", "--print-pid=1"});
        const auto newline = r.output.find('\n');
        if (r.exitCode != 0 || newline == std::string::npos) return;
        address_ = r.output.substr(0, newline);
        // For output such as "unix:path=/tmp/b", newline, "4321", the address is everything before
        // the newline and atoi reads 4321 after it.
        daemonPid_ = std::atoi(r.output.c_str() + newline + 1);
        thread_ = std::thread([this] { serve(); });
        std::unique_lock lock(mutex_);
        // Waits for either outcome, so a failed start is reported at once instead of using up the
        // ten seconds.
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return ready_ || failed_; });
    }
    // The loop is stopped and the thread joined before the daemon is killed, so serve() can close
    // its connection while the bus still exists. The daemon has to be ended by its id because it
    // detached itself and would outlive the test.
    ~FakeNotificationServer() {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                // Held under the lock because serve() releases the loop and clears loop_ under the
                // same lock, so the pointer cannot go away during the call.
                if (loop_) g_main_loop_quit(loop_);
            }
            thread_.join();
        }
        if (daemonPid_ > 0) ::kill(daemonPid_, SIGTERM);
    }
    bool running() const { return ready_; }
    const std::string& address() const { return address_; }
    // Returns a copy, so the test can look through it while the service thread adds more.
    std::vector<Shown> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    std::vector<unsigned> closed() {
        std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* params, GDBusMethodInvocation* invocation, gpointer user) {
        // The pointer is the one given at registration; GDBus hands it back with each call because
        // the callback is static.
        auto* self = static_cast<FakeNotificationServer*>(user);
        const std::string m = method;
        if (m == "Notify") {
            const gchar *app, *icon, *summary, *body;
            guint32 replaces;
            GVariantIter* actions;
            GVariant* hints;
            gint32 timeout;
            // Strings read with "&s" point into params and must not be freed, so they are copied
            // into Shown below. The actions iterator and the hints are owned here and are released
            // after that.
            g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                          &timeout);
            unsigned id;
            {
                std::lock_guard lock(self->mutex_);
                // Ids count up from 1 in order of arrival, so the third notification gets id 3.
                // The size is read under the same lock as the push, which keeps id and position in
                // step.
                id = unsigned(self->shown_.size() + 1);
                self->shown_.push_back({app, icon, summary, body, id});
            }
            g_variant_iter_free(actions);
            g_variant_unref(hints);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
        } else if (m == "CloseNotification") {
            guint32 id;
            g_variant_get(params, "(u)", &id);
            {
                std::lock_guard lock(self->mutex_);
                self->closed_.push_back(id);
            }
            // CloseNotification has no result, but it still needs an empty reply, or the caller
            // would wait until its timeout.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else if (m == "GetCapabilities") {
            // Announcing body-markup means that tags in a body would be rendered, which is why the
            // delivery test expects the text to arrive escaped.
            const gchar* caps[] = {"body", "body-markup", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
        } else {
            // Only GetServerInformation is left, since GDBus passes on just the methods named in
            // the introspection data.
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(ssss)", "quorane-fake", "tests", "1", "1.2"));
        }
    }

    void serve() {
        GMainContext* context = g_main_context_new();
        // Must come before the object is registered: GDBus delivers calls to the context that was
        // the thread's default at that time, and the loop below runs this one.
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        // Connects by address, independent of DBUS_SESSION_BUS_ADDRESS and of the process's shared
        // session connection, which is left for the code under test. The message-bus flag makes
        // the connection introduce itself to the bus, which it must do before it can own a name.
        GDBusConnection* connection =
            g_dbus_connection_new_for_address_sync(address_.c_str(),
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, &error);
        GDBusNodeInfo* node = connection ? g_dbus_node_info_new_for_xml(kIntrospection, &error) : nullptr;
        static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {}};
        // Each step runs only if the one before it worked, so error is set at most once and a
        // single free below is enough.
        bool ok = node && g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                                            node->interfaces[0], &vtable, this, nullptr, &error) > 0;
        if (ok) {
            // The object is registered before the name is requested, so whoever finds the name
            // finds the methods as well.
            GVariant* r = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
            ok = r != nullptr;
            if (r) g_variant_unref(r);
        }
        if (error) g_error_free(error);
        {
            std::lock_guard lock(mutex_);
            // Created before ready_ is set and under the same lock, so a destructor that runs
            // after a successful start sees a valid loop.
            if (ok) loop_ = g_main_loop_new(context, FALSE);
            ready_ = ok;
            failed_ = !ok;
        }
        // Sent on failure too, so the constructor does not sit out its timeout.
        changed_.notify_all();
        // Blocks here and handles the incoming calls until the destructor quits the loop.
        if (ok) g_main_loop_run(loop_);
        {
            std::lock_guard lock(mutex_);
            if (loop_) g_main_loop_unref(loop_);
            loop_ = nullptr;
        }
        if (node) g_dbus_node_info_unref(node);
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        // Undoes the push above; both have to happen on the same thread.
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::string address_;
    int daemonPid_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false, failed_ = false;
    GMainLoop* loop_ = nullptr;
    std::vector<Shown> shown_;
    std::vector<unsigned> closed_;
};

// Where no notification service answers, the app is told that reminders cannot be shown.
TEST_F(DesktopNotify, SaysRemindersCannotShowWithoutANotificationService) {
    const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string saved = previous ? previous : "";
    // No socket exists at this path, so a connection attempt fails instead of reaching the
    // desktop's real service.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorane-bus", 1);
    {
        DesktopNotifications n(files, resources, clock, log, processes, {false});
        EXPECT_FALSE(n.serverAvailable());
        EXPECT_FALSE(n.available());
    }
    // A variable that was absent is removed again, since an empty address is not the same as none.
    if (previous) setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(DesktopNotify, ShowsOnTheDesktopServiceAndCancelAllClosesThem) {
    FakeNotificationServer server(processes);
    if (!server.running()) GTEST_SKIP() << "needs dbus-daemon to run a private message bus";
    const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = previous ? previous : "";
    // Set before the DesktopNotifications is created, because the session bus address is taken
    // from the environment when the connection is made.
    setenv("DBUS_SESSION_BUS_ADDRESS", server.address().c_str(), 1);
    {
        DesktopNotifications n(files, resources, clock, log, processes, {false});
        ASSERT_TRUE(n.serverAvailable());
        EXPECT_TRUE(n.available());
        n.registerChannel(appChannel());
        // Due now, so it is shown without a pump(). It also serves as a probe: if it does not
        // arrive, the rest of the test cannot work.
        n.send(note("Oração", clock.now(), "icon_1"), "default_channel");
        // The bus connection is made once per process: one made earlier goes to another bus.
        if (!waitFor([&] { return server.shown().size() == 1; }, 5))
            GTEST_SKIP() << "this process already talks to another session bus";
        platform::Notification marked = note("Jejum <b>", clock.now(), "icon_9");
        marked.text = "Hora de orar & <i>agradecer</i>";
        n.send(marked, "default_channel");
        n.send(note("Mais tarde", clock.now().addSeconds(30)), "default_channel");
        n.showNow("Texto copiado", "Quorane");
        // Four were requested, but "Mais tarde" is still 30 seconds away, so three arrive.
        ASSERT_TRUE(waitFor([&] { return server.shown().size() == 3; }));

        auto shown = server.shown();
        EXPECT_EQ(shown[0].app, "Quorane");
        EXPECT_EQ(shown[0].summary, "Oração");
        EXPECT_EQ(shown[0].body, "texto de Oração");
        EXPECT_EQ(shown[0].icon, kData + "/img/icon_1.png");
        // The summary arrives as written, tag included; only the body is escaped.
        EXPECT_EQ(shown[1].summary, "Jejum <b>");
        EXPECT_EQ(shown[1].body, "Hora de orar &amp; &lt;i&gt;agradecer&lt;/i&gt;") << "the text is never markup";
        // The test expects no image for icon_9, so the application's own icon name is sent in
        // place of a file path.
        EXPECT_EQ(shown[1].icon, "quorane");
        EXPECT_EQ(shown[2].summary, "Texto copiado");
        EXPECT_EQ(shown[2].body, "Quorane");

        // One second past the reminder that was 30 seconds ahead; the next pump() sends it as the
        // fourth.
        clock.advance(31);
        n.pump();
        ASSERT_TRUE(waitFor([&] { return server.shown().size() == 4; }));
        EXPECT_EQ(server.shown()[3].summary, "Mais tarde");

        n.cancelAll();
        // All four are closed, including the one from showNow(), which went through no channel.
        ASSERT_TRUE(waitFor([&] { return server.closed().size() == 4; }));
    }
    if (previous)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace quorane::backend
#endif
