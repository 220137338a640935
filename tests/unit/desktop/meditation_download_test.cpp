// End to end on the desktop: the sound pack served by a local web server on 127.0.0.1, the library's address
// pointed at it, a track downloaded through libcurl, stored, decoded by the real audio service and played;
// and a large device sound imported while the frame loop goes on.
#if defined(QUORANE_HAS_DESKTOP)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/desktop/desktop_services.h"
#include "calm/meditations.h"
#include "platform/audio.h"
#include "runtime/player.h"
#include "runtime/scene_loader.h"
#include "services_support.h"

namespace quorane::backend {
namespace {

using testing_desktop::TempDir;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A static web server for one folder, on a free port of 127.0.0.1. A request names a file either as the
// hosting service's "uc?export=download&id=ID" or as a path ending in "ID.mp3"; either is answered with
// ID.mp3 from the folder, anything else with 404. It stops with the object.
class PackServer {
public:
    explicit PackServer(std::string folder) : folder_(std::move(folder)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0) return;
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~PackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            answer(c);
            ::close(c);
        }
    }
    void answer(int c) {
        std::string request;
        char buf[2048];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) return;
            request.append(buf, std::size_t(n));
        }
        const auto sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
        const std::string target = request.substr(sp1 + 1, sp2 - sp1 - 1);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(target);
        }
        std::string id;
        if (const auto at = target.find("id="); at != std::string::npos)
            id = target.substr(at + 3);
        else if (target.size() > 4 && target.ends_with(".mp3"))
            id = target.substr(target.find_last_of('/') + 1, target.size() - target.find_last_of('/') - 5);
        const std::string file = folder_ + "/" + id + ".mp3";
        std::string head, body;
        if (!id.empty() && id.find('/') == std::string::npos && std::filesystem::is_regular_file(file)) {
            body = slurp(file);
            head = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n";
        } else {
            body = "<html><body>not found</body></html>";
            head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n";
        }
        head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        const std::string all = head + body;
        for (std::size_t at = 0; at < all.size();) {
            const ssize_t n = ::write(c, all.data() + at, all.size() - at);
            if (n <= 0) return;
            at += std::size_t(n);
        }
    }

    std::string folder_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

// The meditation screen opened on the desktop's services, in a data folder of its own.
struct OpenScreen {
    explicit OpenScreen(const std::string& dataDir)
        : desktop(optionsFor(dataDir)), player(desktop.services(), registry(), scenes) {
        if (!player.launch("Meditations")) return;
        player.frame(1.f / 60);
        screen = dynamic_cast<Meditations*>(player.controller());
    }
    static DesktopOptions optionsFor(const std::string& dataDir) {
        DesktopOptions o;
        o.dataDir = dataDir;
        return o;
    }
    static const BehaviourRegistry& registry() {
        static const BehaviourRegistry r = [] {
            BehaviourRegistry made;
            registerAppBehaviours(made);
            return made;
        }();
        return r;
    }
    // Runs frames of `dt` (pumping the services) until `done` or 20 s of real time.
    bool runUntil(const std::function<bool()>& done, float dt = 1.f / 60, const std::function<void()>& each = {}) {
        return testing_desktop::waitFor(done, 20, [&] {
            desktop.pump();
            player.frame(dt);
            if (each) each();
        });
    }

    DesktopServices desktop;
    SceneLibrary scenes{{scenesDir()}};
    Player player;
    Meditations* screen = nullptr;
};

class MeditationDownload : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", (home.path() + "/config").c_str(), 1);
        unsetenv("QUORANE_SOUNDS_URL");
        unsetenv("QUORANE_FILES_BASE");
        ASSERT_TRUE(std::filesystem::is_regular_file(std::string(QUORANE_SOUND_PACK) + "/quorane-riacho.mp3"))
            << "the build makes the sound pack (sox with MP3 support)";
        ASSERT_GT(server.port(), 0);
    }
    void TearDown() override {
        unsetenv("QUORANE_SOUNDS_URL");
        unsetenv("QUORANE_FILES_BASE");
    }

    // Opens the meditation screen on the desktop's services, chooses library entry `entry` and runs frames
    // until its sound plays (or 20 s pass). Returns the screen's player.
    void chooseAndPlay(int entry, const std::string& stored, const std::string& packFile) {
        const std::string data = home.path() + "/data";
        OpenScreen open(data);
        Meditations* screen = open.screen;
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->Player && screen->Player->audio);
        platform::AudioPlayer& audio = *screen->Player->audio;

        screen->OpenPainel();
        screen->SelectSound(screen->parentMusics->child(std::size_t(entry)));
        ASSERT_TRUE(open.runUntil([&] { return audio.isPlaying(); })) << "the downloaded sound never played";
        const std::string path = data + "/Sons/Meditation/" + stored;
        EXPECT_EQ(slurp(path), slurp(packFile));
        ASSERT_TRUE(audio.clip());
        EXPECT_EQ(audio.clip()->name, path);
        EXPECT_NEAR(audio.clip()->length, 48, 0.5);
        EXPECT_EQ(audio.clip()->channels, 2);
        EXPECT_TRUE(screen->Meditando);
        EXPECT_FALSE(screen->parentMusics->child(std::size_t(entry))->child(3)->active());  // the marker is gone
    }

    TempDir home;
    PackServer server{QUORANE_SOUND_PACK};
};

TEST_F(MeditationDownload, TheHostingServiceFormFetchesStoresDecodesAndPlays) {
    setenv("QUORANE_FILES_BASE", ("http://127.0.0.1:" + std::to_string(server.port()) + "/").c_str(), 1);
    chooseAndPlay(7, "7.mp3", std::string(QUORANE_SOUND_PACK) + "/quorane-riacho.mp3");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "/uc?export=download&id=quorane-riacho");
}

TEST_F(MeditationDownload, AStaticHostServesThePackUnderItsFileNames) {
    setenv("QUORANE_SOUNDS_URL", ("http://127.0.0.1:" + std::to_string(server.port()) + "/sons/{id}.mp3").c_str(), 1);
    chooseAndPlay(9, "9.mp3", std::string(QUORANE_SOUND_PACK) + "/quorane-harpa.mp3");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "/sons/quorane-harpa.mp3");
}

TEST_F(MeditationDownload, ALargeImportRunsWhileFramesGoOnAndShowsItsProgress) {
    const std::string picked = home.path() + "/Hino longo.mp3";
    {
        std::ofstream out(picked, std::ios::binary);
        std::string chunk(1 << 20, '\x5a');
        for (int i = 0; i < 96; ++i) out << chunk;
    }
    const std::string data = home.path() + "/data";
    OpenScreen open(data);
    Meditations* screen = open.screen;
    ASSERT_NE(screen, nullptr);
    const std::string folder = data + "/Sons/Explorer/";
    std::filesystem::create_directories(folder);

    screen->CopyAFile(picked, folder + "Hino longo.mp3");
    // Each frame here counts a tenth of a second, so the progress (shown after half a second of copying)
    // comes up after a few frames whatever the disk's speed.
    int framesWhileCopying = 0;
    bool progressShown = false;
    ASSERT_TRUE(open.runUntil([&] { return screen->pathExplorer.size() == 1; }, 0.1f,
                              [&] {
                                  ++framesWhileCopying;
                                  if (screen->toastAnim->child(0)->text() == "Importando" &&
                                      screen->toastAnim->child(1)->text().ends_with("%"))
                                      progressShown = true;
                              }));
    EXPECT_GT(framesWhileCopying, 5);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(std::filesystem::file_size(folder + "Hino longo.mp3"), 96u << 20);
    EXPECT_EQ(screen->parentMusicsExplorer->child(0)->child(2)->text(), "Hino longo");
}

}  // namespace
}  // namespace quorane::backend
#endif
