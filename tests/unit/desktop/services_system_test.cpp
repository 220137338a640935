// System services, the log, the clock and the file-handling package on the desktop.
#if defined(QUORANE_HAS_DESKTOP)
#include <signal.h>

#include <ctime>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include <algorithm>

#include "backends/common/lib_archives.h"
#include "backends/common/pool_tasks.h"
#include "backends/common/posix_files.h"
#include "backends/common/slice_tasks.h"
#include "backends/common/stb_pictures.h"
#include "backends/desktop/system_desktop.h"
#include "core/backup.h"
#include "core/records/nrbf_serializer.h"
#include "services_support.h"

namespace quorane::backend {
namespace {

using testing_desktop::CapturingLog;
using testing_desktop::TempDir;
using testing_desktop::waitFor;

// The rows set the rule: http and https need "//" and something after it, mailto needs something
// after its colon, and letter case in the scheme does not matter. A newline refuses an otherwise
// good address, and so does a leading path or option such as "--help".
TEST(DesktopSystemUrls, OnlyWebAndMailAddressesAreOpened) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://loja.example/store/apps/details?id=com.quorane", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:contato@example.org?subject=Ol%C3%A1&body=Oi", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"https:", false},
        {"https:/x", false},
        {"mailto:", false},
        {"https://example.org/\n--x", false},
        {"", false},
    };
    for (auto& [url, allowed] : cases) EXPECT_EQ(DesktopSystem::urlAllowed(url), allowed) << url;
}

// An xdg-open of the test's own, running `body` (a shell script), first on PATH while the object lives.
class FakeOpener {
public:
    explicit FakeOpener(const std::string& body) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        const std::string script = bin_.path() + "/xdg-open";
        {
            // The inner block closes the stream before the script can be run: until then its text
            // may sit in the buffer, and a file still open for writing may be refused execution.
            std::ofstream out(script);
            out << "#!/bin/sh\n" << body;
        }
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // The folder goes in front of the old PATH rather than replacing it, so the scripts still
        // find dirname, mv and sleep.
        setenv("PATH", (bin_.path() + ":" + saved_).c_str(), 1);
    }
    // The destructor's body runs before the members go, so PATH stops naming the folder before
    // bin_ deletes it.
    ~FakeOpener() { setenv("PATH", saved_.c_str(), 1); }
    // A file the script writes beside itself, once it is there.
    std::string file(const std::string& name) const {
        const std::string path = bin_.path() + "/" + name;
        // Waits up to waitFor's default of ten seconds. On a timeout the check fails but the path
        // is still returned, so the caller goes on and meets a file it cannot open.
        EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(path); })) << name;
        return path;
    }

private:
    TempDir bin_;
    std::string saved_;
};

TEST(DesktopSystemUrls, OpeningGivesTheAddressAsOneArgument) {
    // The script ends each argument with a NUL, so an address split at its space would show up as
    // two entries rather than one.
    FakeOpener opener("printf '%s\\0' \"$@\" > \"$(dirname \"$0\")/args\"\n");
    CapturingLog log;
    {
        ProcessRunner processes;
        DesktopSystem system(log, processes, {});
        system.openUrl("file:///etc/passwd");
        EXPECT_TRUE(log.contains("refused"));
        // The space, ";", "$(id)" and backticks would be split or run if a shell ever read this
        // address; the comparison below is with the same text, character for character.
        system.openUrl("mailto:a@example.org?subject=x y&body=$(id);`id`");
    }
    std::ifstream in(opener.file("args"), std::ios::binary);
    std::vector<std::string> args;
    std::string a;
    while (std::getline(in, a, '\0')) args.push_back(a);
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], "mailto:a@example.org?subject=x y&body=$(id);`id`");
}

// Whether an address was taken reaches the main thread: an opener that fails (no browser, no mail app)
// answers false, one that succeeds true, a refused address false at once.
TEST(DesktopSystemUrls, OpeningTellsWhetherTheAddressWasTaken) {
    FakeOpener opener("case \"$1\" in mailto:*) exit 3;; esac\nexit 0\n");
    CapturingLog log;
    MainQueue queue;
    // Needs no lock: the refusal is answered inside openAddress and the other two inside drain(),
    // all on this thread. It is declared before the runner and the system, so it outlives both.
    std::vector<std::pair<std::string, bool>> answers;
    ProcessRunner processes;
    DesktopSystem system(log, processes, {});
    system.setMainQueue(&queue);
    // Each callback keeps its own copy of the label, since it may run long after note() has
    // returned.
    auto note = [&answers](std::string what) {
        return [&answers, what](bool opened) { answers.emplace_back(what, opened); };
    };
    system.openAddress("file:///etc/passwd", note("file"));
    system.openAddress("mailto:a@example.org", note("mail"));
    system.openAddress("https://example.org/", note("web"));
    // Holds even if both openers have already ended, because nothing has drained the queue yet.
    ASSERT_EQ(answers.size(), 1u);  // the other two reach the main thread when their openers end
    EXPECT_EQ(answers[0], std::make_pair(std::string("file"), false));
    EXPECT_TRUE(waitFor([&] {
        queue.drain();
        return answers.size() == 3;
    }));
    ASSERT_EQ(answers.size(), 3u);
    // The two openers may end in either order. Sorting from the second entry puts "mail" before
    // "web" and leaves the refusal, already checked, in front.
    std::sort(answers.begin() + 1, answers.end());
    EXPECT_EQ(answers[1], std::make_pair(std::string("mail"), false));
    EXPECT_EQ(answers[2], std::make_pair(std::string("web"), true));
}

// The script writes its process id under a temporary name and renames it, so "pid" is complete as
// soon as it can be seen. The exec keeps that id for the sleep, so the id read below is that of
// the long-lived process. If the runner's destructor waited for it, the test would hang for ten
// minutes.
TEST(DesktopSystemUrls, QuittingDoesNotWaitForTheOpener) {
    // An opener that stays as long as the browser it started, and holds its output open meanwhile.
    FakeOpener opener("d=$(dirname \"$0\")\necho $$ > \"$d/pid.tmp\"\nmv \"$d/pid.tmp\" \"$d/pid\"\nexec sleep 600\n");
    CapturingLog log;
    std::string pidFile;
    {
        ProcessRunner processes;
        DesktopSystem system(log, processes, {});
        system.openUrl("https://example.org");
        // Waiting inside the block makes sure the opener is running before the runner is
        // destroyed.
        pidFile = opener.file("pid");
    }  // the runner is gone while the opener still runs
    std::ifstream in(pidFile);
    int pid = 0;
    in >> pid;
    // Must stop the test here: a failed read leaves 0, and kill with 0 signals the whole process
    // group, this test included.
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and only tells whether the process exists; the real kill follows
    // so that the sleep does not linger.
    EXPECT_EQ(::kill(pid, 0), 0);
    ::kill(pid, SIGKILL);
}

TEST(DesktopSystem, QuitAndSharing) {
    CapturingLog log;
    ProcessRunner processes;
    std::vector<std::pair<std::string, std::string>> notes;
    // Stands in for the desktop note: the first string is the title, the second the body. On a
    // failed share the body carries the share's title, not the text.
    DesktopSystem system(log, processes, [&](const std::string& t, const std::string& x) { notes.emplace_back(t, x); });
    EXPECT_FALSE(system.quitRequested());
    system.quit();
    EXPECT_TRUE(system.quitRequested());
    system.setSleepTimeout(platform::kSleepNever);
    system.setSleepTimeout(15);
    system.vibrate();  // no haptic device here: nothing happens
    // No window system here: the text is not on any clipboard, and the note says so.
    system.shareText("Compartilhar", "texto");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].first, "Não foi possível copiar o texto");
    EXPECT_EQ(notes[0].second, "Compartilhar");
    EXPECT_FALSE(system.copyText("endereço"));
}

TEST(DesktopLogFile, LinesGoToAFileKeptUnderItsSize) {
    TempDir dir;
    const std::string path = dir.path() + "/quorane.log";
    {
        // Ten lines of 8 bytes and twenty of 9 make 260 bytes with their newlines, over the limit
        // of 200, so at least one rollover to ".1" must happen.
        DesktopLog log(path, 200, false);
        for (int i = 0; i < 30; ++i) log.line("linha " + std::to_string(i));
    }
    EXPECT_LE(std::filesystem::file_size(path), 200u);
    EXPECT_TRUE(std::filesystem::exists(path + ".1"));
    std::ifstream in(path);
    std::string last, line;
    while (std::getline(in, line)) last = line;
    EXPECT_EQ(last, "linha 29");
    {
        DesktopLog again(path, 200, false);  // a restart appends
        again.line("depois");
    }
    std::ifstream in2(path);
    std::string all((std::istreambuf_iterator<char>(in2)), {});
    EXPECT_NE(all.find("linha 29\ndepois\n"), std::string::npos);
}

// A restore replaces the whole data folder; the lines logged after it go to the restored folder's log.
TEST(DesktopLogFile, LinesFollowTheDataFolderARestorePutsInPlace) {
    TempDir dir;
    // The data folder is one level down so that the archive can lie beside it, outside what the
    // restore replaces.
    const std::string data = dir.path() + "/dados";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(data + "/Fotos/Livro");
    std::ofstream(data + "/Fotos/Livro/foto.jpg") << "png";
    // The log is opened before the restore and kept through it. The limit of 1 MiB is far above
    // these few lines, so no rollover plays a part.
    DesktopLog log(data + "/quorane.log", 1024 * 1024, false);
    log.line("antes do backup");
    backup::Progress progress;
    PosixFiles files(data);
    LibArchives archives;
    auto saved = backup::create(files, archives, data, {}, dir.path() + "/b.zip", "0.1", "2025-03-10T08:30:00", progress);
    // The streamed error() is evaluated only when the check fails, so it is not asked of a result
    // that succeeded.
    ASSERT_TRUE(saved) << saved.error();
    NrbfSerializer serializer;
    auto restored = backup::restore(files, archives, dir.path() + "/b.zip", data, serializer, progress);
    ASSERT_TRUE(restored) << restored.error();
    log.line("depois do restore");
    log.line("mais uma");
    std::ifstream in(data + "/quorane.log");
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    // The exact match also rules out "antes do backup": the lines go neither to the old file nor
    // after a copy of it brought back by the archive.
    EXPECT_EQ(all, "depois do restore\nmais uma\n");
    // A log file removed by hand comes back with the next line.
    std::filesystem::remove(data + "/quorane.log");
    log.line("de novo");
    std::ifstream again(data + "/quorane.log");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), "de novo\n");
}

TEST(DesktopClock, NowIsTheLocalTime) {
    LocalClock clock;
    const DateTime now = clock.now();
    EXPECT_EQ(now.kind, DateTimeKind::Local);
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0, and its seconds can reach 60 on a leap second,
    // hence the cap at 59.
    const DateTime expected =
        DateTime::local(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59));
    // The expected time has whole seconds and is read slightly later, so the difference can fall
    // on either side of zero: 10.95 against 10 gives 0.95, against 11 gives -0.05.
    EXPECT_LT(std::abs((now - expected).totalSeconds()), 2.0);
}

TEST(DesktopPermissions, NotificationsFollowTheServiceStorageIsGranted) {
    CapturingLog log;
    bool server = false;
    // The service is asked again at each check through this callback, so flipping the flag changes
    // the answer without a new object. A request shows no prompt here; it only logs the refusal.
    DesktopPermissions permissions(log, [&] { return server; });
    EXPECT_FALSE(permissions.has("android.permission.POST_NOTIFICATIONS"));
    permissions.request("android.permission.POST_NOTIFICATIONS");
    EXPECT_TRUE(log.contains("not granted"));
    server = true;
    EXPECT_TRUE(permissions.has("android.permission.POST_NOTIFICATIONS"));
    EXPECT_TRUE(permissions.has("android.permission.WRITE_EXTERNAL_STORAGE"));
}

// In the frame that asks or on the worker, the picture is saved whole and the answers come on the main
// thread, after the call.
TEST(DesktopFileHandlingSave, PicturesAreSavedAsPngAndAnsweredOnTheMainThread) {
    for (const bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "on the worker" : "in the frame");
        TempDir dir;
        PosixFiles files(dir.path());
        StbPictures pictures;
        CapturingLog log;
        MainQueue queue;
        PoolTasks pool(1);
        SliceTasks inFrame;
        // The cast gives both branches the common base type; without it the conditional has two
        // unrelated classes and does not compile.
        FrameTasks& tasks = worker ? static_cast<FrameTasks&>(pool) : inFrame;
        DesktopFileHandling handling(queue, pictures, files, log, tasks);
        auto picture = platform::Picture::blank(3, 2);
        picture.at(2, 1) = {255, 0, 0, 255};
        auto shared = std::make_shared<const platform::Picture>(picture);

        // Keyed by name because the answers may come in any order; a second answer for the same
        // name would not be counted.
        std::map<std::string, Result<void>> results;
        const auto answer = [&](const std::string& name) {
            return [&results, name](Result<void> r) { results.emplace(name, r); };
        };
        // The folder does not exist yet, its path ends in a slash and the name holds a space; the
        // save has to cope with all three.
        handling.savePicture(shared, dir.path() + "/Fotos/Livro/", "foto 1.png", answer("foto"));
        handling.savePicture(shared, dir.path() + "/Fotos", "../fora.png", answer("fora"));
        handling.savePicture(std::make_shared<const platform::Picture>(), dir.path() + "/Fotos", "vazia.png",
                             answer("vazia"));
        // A null pointer, like the empty picture above, has to come back as a failed result rather
        // than go unanswered.
        handling.savePicture(nullptr, dir.path() + "/Fotos", "nada.png", answer("nada"));
        // Even the saves that are bound to fail do not answer inside the call.
        EXPECT_TRUE(results.empty());
        // Each round drains the answers and then pumps the tasks. In the frame, pumping is what
        // moves the saves on; on the worker, the answers still need the drain. Both run on this
        // thread, so the map needs no lock.
        ASSERT_TRUE(waitFor([&] { return results.size() == 4; }, 10, [&] {
            queue.drain();
            tasks.pump();
        }));
        EXPECT_TRUE(results.at("foto")) << results.at("foto").error();
        EXPECT_FALSE(results.at("fora"));
        EXPECT_FALSE(results.at("vazia"));
        EXPECT_FALSE(results.at("nada"));
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/fora.png"));
        EXPECT_TRUE(log.contains("cannot save picture vazia.png"));

        auto bytes = files.readAll(dir.path() + "/Fotos/Livro/foto 1.png");
        ASSERT_TRUE(bytes);
        auto back = pictures.decode(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->width, 3);
        EXPECT_EQ(back->at(2, 1).r, 255);
    }
}

// A photo still on its way to its file when the app quits is written before the worker stops.
TEST(DesktopFileHandlingSave, APhotoOnItsWayIsWrittenWhenTheAppQuits) {
    TempDir dir;
    PosixFiles files(dir.path());
    StbPictures pictures;
    CapturingLog log;
    MainQueue queue;
    {
        // Nothing pumps or drains in this block, so the files depend on the worker and on what the
        // destructors finish. The handling is destroyed before the pool it was given.
        PoolTasks tasks(1);
        DesktopFileHandling handling(queue, pictures, files, log, tasks);
        auto big = std::make_shared<const platform::Picture>(platform::Picture::blank(1500, 1500));
        // One worker takes three pictures of 2.25 million pixels each, so later ones can still be
        // waiting when the block ends. The empty callback means no answer is wanted.
        for (int i = 0; i < 3; ++i) handling.savePicture(big, dir.path() + "/Fotos", std::to_string(i) + ".jpg", {});
    }
    for (int i = 0; i < 3; ++i) {
        auto bytes = files.readAll(dir.path() + "/Fotos/" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(bytes) << i;
        auto back = pictures.decode(*bytes);
        ASSERT_TRUE(back) << i;
        EXPECT_EQ(back->width, 1500);
    }
}

TEST(DesktopProcesses, ArgumentsPassUnchangedAndOutputIsRead) {
    ProcessRunner processes;
    // printf repeats its format for each remaining argument, so three arguments give three pieces
    // ending in "|". A shell in between would have run "$(id)" and expanded "*".
    const ProcessResult r = processes.run({"printf", "%s|", "a b", "$(id)", "*"});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "a b|$(id)|*|");
    // A program that cannot be started is told apart from one that fails: here started is false
    // and error has text, while "false" below runs and reports its exit code 1.
    const ProcessResult missing = processes.run({"/nonexistent/quorane-program"});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.error.empty());
    EXPECT_EQ(processes.run({"false"}).exitCode, 1);
}

}  // namespace
}  // namespace quorane::backend
#endif
