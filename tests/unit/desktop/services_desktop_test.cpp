// The desktop's set of services as the window builds it, and stored settings across a restart.
#if defined(QUORANE_HAS_DESKTOP)
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "backends/common/file_settings.h"
#include "backends/common/posix_files.h"
#include "backends/desktop/desktop_services.h"
#include "platform/android.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/push.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "services_support.h"

namespace quorane::backend {
namespace {

using testing_desktop::CapturingLog;
using testing_desktop::TempDir;

// Three FileSettings objects open the same path one after another. The first writes, the second
// reads and clears, and the third looks at what is left. They share nothing but the file, so a
// value passes a check only if it reached the disk.
TEST(DesktopSettings, StoredSettingsSurviveARestart) {
    TempDir dir;
    PosixFiles files(dir.path());
    CapturingLog log;
    const std::string path = dir.path() + "/config/quorane/settings.json";
    {
        FileSettings settings(files, log, path);
        settings.setInt("Transicao", 1);
        settings.setFloat("Volume", 0.25f);
        // An accent, double quotes and a newline in one value: it comes back equal only if the
        // file's escaping is undone exactly.
        settings.setString("Nome", "João \"Zé\"\nda Silva");
        settings.setInt("Apagar", 7);
        settings.deleteKey("Apagar");
    }
    {
        FileSettings settings(files, log, path);
        EXPECT_EQ(settings.getInt("Transicao"), 1);
        EXPECT_FLOAT_EQ(settings.getFloat("Volume"), 0.25f);
        EXPECT_EQ(settings.getString("Nome"), "João \"Zé\"\nda Silva");
        EXPECT_FALSE(settings.hasKey("Apagar"));
        const auto entries = settings.entries();
        // Four keys were set and one deleted, which leaves three. The assert ends the test on a
        // shorter list, where the indexes below would read past its end.
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].type, platform::SettingType::String);  // "Nome": the types survive too
        // The entries come in key order, "Nome", "Transicao", "Volume", not in the order they were
        // set.
        EXPECT_EQ(entries[1].type, platform::SettingType::Int);
        EXPECT_EQ(entries[2].type, platform::SettingType::Float);
        settings.deleteAll();
    }
    // A fresh object shows that deleteAll reached the file and not just the second object's
    // memory.
    FileSettings settings(files, log, path);
    EXPECT_TRUE(settings.entries().empty());
}

class DesktopServicesSet : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL's dummy driver needs no sound device. It is set before the test body builds
        // DesktopServices, which brings up the audio.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Copied into a string, because the pointer from getenv may not survive the setenv below.
        saved_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", (home.path() + "/config").c_str(), 1);
    }
    void TearDown() override {
        // An empty string stands for a variable that was not set. The XDG rules treat unset and
        // empty alike, so unsetting it restores both cases.
        if (saved_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    }
    TempDir home;
    std::string saved_;
};

TEST_F(DesktopServicesSet, EveryServiceIsThereAndWorksOnTheDataFolder) {
    DesktopOptions options;
    options.dataDir = home.path() + "/data/quorane";  // made when missing
    {
        DesktopServices desktop(options);
        platform::Services& s = desktop.services();
        // The pointers have different types, so each is cast to const void* to fit one list.
        for (const void* service :
             {static_cast<const void*>(s.files), static_cast<const void*>(s.settings), static_cast<const void*>(s.log),
              static_cast<const void*>(s.resources), static_cast<const void*>(s.clock),
              static_cast<const void*>(s.random), static_cast<const void*>(s.audio), static_cast<const void*>(s.http),
              static_cast<const void*>(s.notifications), static_cast<const void*>(s.push),
              static_cast<const void*>(s.permissions), static_cast<const void*>(s.android),
              static_cast<const void*>(s.filePicker), static_cast<const void*>(s.fileHandling),
              static_cast<const void*>(s.system), static_cast<const void*>(s.culture),
              static_cast<const void*>(s.pictures), static_cast<const void*>(s.serializer)})
            EXPECT_NE(service, nullptr);
        EXPECT_EQ(s.files->dataPath(), options.dataDir);
        EXPECT_TRUE(s.files->dirExists(options.dataDir));
        EXPECT_EQ(s.clock->now().kind, DateTimeKind::Local);
        s.settings->setInt("chave", 5);
        s.log->line("uma linha");
        s.push->initialize("0123456789abcdef0123456789abcdef0123");
        // A class the desktop does not know gives an error value worded like Java's exception;
        // nothing is thrown here.
        auto missing = s.android->callStatic("com.nothing.Here", "x", {});
        EXPECT_EQ(missing.error(), "java.lang.ClassNotFoundException: com.nothing.Here");
        desktop.pump();
        desktop.setFocus(false);
        desktop.setFocus(true);
        // Pumping and losing focus must leave the flag false, so that the quit() below is what
        // turns it true.
        EXPECT_FALSE(desktop.quitRequested());
        s.system->quit();
        EXPECT_TRUE(desktop.quitRequested());
    }
    // Read after the block, when the services are destroyed, so the checks do not depend on when
    // the log is flushed.
    std::ifstream logFile(options.dataDir + "/quorane.log");
    const std::string log((std::istreambuf_iterator<char>(logFile)), {});
    EXPECT_NE(log.find("uma linha\n"), std::string::npos);
    EXPECT_NE(log.find("push service started (0123456789abcdef0123456789abcdef0123)"), std::string::npos);
    // The settings follow XDG_CONFIG_HOME, while the log goes to the data folder.
    EXPECT_TRUE(std::filesystem::exists(home.path() + "/config/quorane/settings.json"));
}

}  // namespace
}  // namespace quorane::backend
#endif
