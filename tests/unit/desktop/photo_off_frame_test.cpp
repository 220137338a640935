// On the desktop's own services: a picked photo is decoded and cut on the worker, its PNG made and written
// there too, and the names book builds its boxes only once the photo is in its file.
#if defined(QUORANE_HAS_DESKTOP)
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/common/stb_pictures.h"
#include "backends/desktop/desktop_services.h"
#include "core/plugin.h"
#include "runtime/animator.h"
#include "platform/file_handling.h"
#include "records/livro.h"
#include "records/photo_slot.h"
#include "runtime/player.h"
#include "runtime/scene_loader.h"
#include "services_support.h"

namespace quorane::backend {
namespace {

using testing_desktop::TempDir;

// 400 x 300: every pixel says where it is, so the stored square shows where it was cut from.
platform::Picture numbered() {
    platform::Picture p = platform::Picture::blank(400, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) p.at(x, y) = {std::uint8_t(x % 256), std::uint8_t(y % 256), std::uint8_t(x / 256), 255};
    return p;
}

// Holds the saves back until released, then hands them to the desktop's file handling.
class HeldFileHandling final : public platform::FileHandling {
public:
    explicit HeldFileHandling(platform::FileHandling& real) : real_(real) {}
    void requestStorageWritePermission() override { real_.requestStorageWritePermission(); }
    void savePicture(platform::PictureHandle picture, const std::string& folder, const std::string& name,
                     std::function<void(Result<void>)> done) override {
        held_.push_back([=, this] { real_.savePicture(picture, folder, name, done); });
    }
    void release() {
        for (auto& save : held_) save();
        held_.clear();
    }
    std::size_t held() const { return held_.size(); }

private:
    platform::FileHandling& real_;
    std::vector<std::function<void()>> held_;
};

class DesktopPhotos : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", (home.path() + "/config").c_str(), 1);
        setenv("QUORANE_NO_ZENITY", "1", 1);  // the picture is answered by the test, as the bridge's answer
        StbPictures pictures;
        auto png = pictures.encodePng(numbered());
        std::ofstream(picked, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    }
    void TearDown() override { unsetenv("QUORANE_NO_ZENITY"); }

    static const BehaviourRegistry& registry() {
        static const BehaviourRegistry r = [] {
            BehaviourRegistry made;
            registerAppBehaviours(made);
            return made;
        }();
        return r;
    }

    TempDir home;
    const std::string picked = home.path() + "/escolhida.png";
};

TEST_F(DesktopPhotos, APickedPhotoIsCutAndSavedOffTheFrameBeforeTheBoxesAreBuilt) {
    DesktopOptions options;
    options.dataDir = home.path() + "/data";
    DesktopServices desktop(options);
    HeldFileHandling held(*desktop.services().fileHandling);
    desktop.services().fileHandling = &held;
    SceneLibrary scenes{{scenesDir()}};
    Player player(desktop.services(), registry(), scenes);
    ASSERT_TRUE(player.launch("Livro"));
    const auto frame = [&] {
        desktop.pump();
        player.frame(1.f / 60);
    };
    const auto runUntil = [&](const std::function<bool()>& done) { return testing_desktop::waitFor(done, 20, frame); };
    frame();
    auto* livro = dynamic_cast<Livro*>(player.controller());
    ASSERT_NE(livro, nullptr);
    auto* plugin = player.findObjectOfType<Plugin>();
    ASSERT_NE(plugin, nullptr);

    livro->Novo();
    player.changeInput(*livro->Nome, "Ana");
    livro->photos().pick();
    plugin->TakeImageCallback(picked);  // the bridge's answer
    EXPECT_FALSE(livro->photos().AddPhoto) << "the picture was decoded in the frame";
    ASSERT_TRUE(runUntil([&] { return livro->photos().AddPhoto; }));
    ASSERT_TRUE(livro->photos().Foto->picture());
    EXPECT_EQ(livro->photos().Foto->picture()->width, 300);
    EXPECT_EQ(livro->photos().Foto->picture()->height, 300);

    livro->Salvar();
    ASSERT_EQ(held.held(), 1u);
    const std::string folder = options.dataDir + "/Fotos/Livro";
    // Past the reload's pause, with the photo still not written: the loading panel stays, no box is built.
    for (int i = 0; i < 90; ++i) frame();
    EXPECT_TRUE(livro->boxes().parentBoxes->children.empty() || livro->boxes().parentBoxes->children[0]->destroyed);
    EXPECT_TRUE(player.findElement("LoadAnim")->animator->getBool("Load"));

    held.release();
    bool fileWhenBuilt = false;
    ASSERT_TRUE(runUntil([&] {
        const auto& boxes = livro->boxes().parentBoxes->children;
        const bool built = !boxes.empty() && !boxes[0]->destroyed;
        if (built && !fileWhenBuilt) {
            std::error_code ec;
            for (const auto& f : std::filesystem::directory_iterator(folder, ec))
                if (f.is_regular_file()) fileWhenBuilt = true;
            if (!fileWhenBuilt) return true;  // built too early: fails below
        }
        Element* photo = built ? livro->boxes().parentBoxes->child(0)->child(0)->child(2)->child(0)->child(0) : nullptr;
        return photo && photo->picture() && photo->picture()->width == 160;
    }));
    EXPECT_TRUE(fileWhenBuilt) << "the boxes were built before the photo was written";
    EXPECT_FALSE(player.findElement("LoadAnim")->animator->getBool("Load"));

    // The stored square is the centre of the picked picture, from x = 50, pixel for pixel.
    std::string stored;
    for (const auto& f : std::filesystem::directory_iterator(folder))
        if (f.is_regular_file()) stored = f.path().string();
    ASSERT_EQ(std::filesystem::path(stored).filename().string().size(), 16u);  // 12 digits + ".jpg"
    std::ifstream in(stored, std::ios::binary);
    platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    StbPictures pictures;
    auto square = pictures.decode(bytes);
    ASSERT_TRUE(square);
    ASSERT_EQ(square->width, 300);
    ASSERT_EQ(square->height, 300);
    const platform::Picture source = numbered();
    for (auto [x, y] : {std::pair{0, 0}, std::pair{299, 0}, std::pair{150, 150}, std::pair{299, 299}}) {
        EXPECT_EQ(square->at(x, y).r, source.at(x + 50, y).r) << x << "," << y;
        EXPECT_EQ(square->at(x, y).g, source.at(x + 50, y).g) << x << "," << y;
        EXPECT_EQ(square->at(x, y).b, source.at(x + 50, y).b) << x << "," << y;
    }
}

}  // namespace
}  // namespace quorane::backend
#endif
