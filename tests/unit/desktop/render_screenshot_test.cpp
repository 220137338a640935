// Screenshots drawn by the desktop renderer offscreen: the test scene comes out as a drawn screen, with each
// kind of element where the layout put it.
#include <signal.h>

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "backends/desktop/desktop.h"
#include "backends/desktop/renderer.h"
#include "backends/sim/script_driver.h"
#include "backends/sim/sim_app.h"
#include "runtime/particles.h"
#include "runtime/scenes.h"
#include "runtime/player.h"

namespace quorane::backend {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb hex(unsigned v) {
    return {int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF};
}

int distance(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class Image {
public:
    explicit Image(const std::string& path) {
        if (SDL_Surface* s = IMG_Load(path.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
        }
    }
    ~Image() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    Rgb at(float x, float y) const {
        const int px = std::clamp(int(x), 0, surface_->w - 1), py = std::clamp(int(y), 0, surface_->h - 1);
        const Uint32 v =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) + py * surface_->pitch)[px];
        return hex(v & 0xFFFFFF);
    }
    // Pixels of the rectangle that are close to `c`.
    int count(const Rect& r, const Rgb& c, int tolerance = 24) const {
        int n = 0;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x) n += distance(at(float(x), float(y)), c) <= tolerance;
        return n;
    }

private:
    SDL_Surface* surface_ = nullptr;
};

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "quorane-render-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A two-colour flag (green | yellow) as a picture resource.
void writeFlag(const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 180, 120, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect left{0, 0, 90, 120}, right{90, 0, 90, 120};
    SDL_FillRect(s, &left, 0xFF009C3B);
    SDL_FillRect(s, &right, 0xFFFFDF00);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

class ScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(initSdl(true).ok());
        dir = new TempDir();
        fs::create_directories(dir->path() + "/data");
        fs::create_directories(dir->path() + "/res/img");
        writeFlag(dir->path() + "/res/img/render_flag.png");
        SimOptions o;
        o.dataDir = dir->path() + "/data";
        o.resourceDirs = {dir->path() + "/res"};
        o.sceneDirs = {QUORANE_TEST_DATA "/scenes"};
        device = new SimDevice(o);
        static BehaviourRegistry registry;
        auto started = device->start(registry, "RenderTest");
        ASSERT_TRUE(started.ok()) << started.error();
        const std::string png = dir->path() + "/shot.png";
        auto shot = renderScreenshot(*device->player(), *device, png);
        ASSERT_TRUE(shot.ok()) << shot.error();
        image = new Image(png);
    }
    static void TearDownTestSuite() {
        delete image;
        delete device;
        delete dir;
        image = nullptr;
        device = nullptr;
        dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(image && image->ok()); }

    static Rect rect(const std::string& name) {
        Element* e = device->player()->findElement(name);
        EXPECT_NE(e, nullptr) << name;
        return e ? e->rect : Rect{};
    }
    static Rect inset(Rect r, float by) { return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by}; }

    static TempDir* dir;
    static SimDevice* device;
    static Image* image;
};

TempDir* ScreenshotTest::dir = nullptr;
SimDevice* ScreenshotTest::device = nullptr;
Image* ScreenshotTest::image = nullptr;

TEST_F(ScreenshotTest, IsAFullCanvasOfManyColours) {
    EXPECT_EQ(image->width(), 1080);
    EXPECT_EQ(image->height(), 1920);
    std::set<int> colours;
    for (int y = 0; y < 1920; y += 3)
        for (int x = 0; x < 1080; x += 3) {
            const Rgb c = image->at(float(x), float(y));
            colours.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
        }
    EXPECT_GT(colours.size(), 40u);
}

TEST_F(ScreenshotTest, PanelsSpritesAndIconsShowTheirColours) {
    struct Case {
        const char* element;
        unsigned colour;
        float share;  // at least this part of the element's rectangle has the colour
    } cases[] = {
        {"Header", 0x3F4E8C, 0.5f},   {"Bell", 0xE0A93B, 0.2f},     {"IconRead", 0x3F4E8C, 0.2f},
        {"IconPray", 0xB3402E, 0.2f}, {"RingHole", 0xFFFFFF, 0.5f}, {"Row0", 0x3F4E8C, 0.6f},
    };
    for (const auto& c : cases) {
        const Rect r = rect(c.element);
        const int n = image->count(r, hex(c.colour));
        EXPECT_GT(float(n), c.share * r.w * r.h) << c.element;
    }
    // The picture sprite keeps its two halves (green left, yellow right).
    const Rect flag = rect("Flag");
    EXPECT_LT(distance(image->at(flag.x + flag.w * 0.25f, flag.y + flag.h / 2), hex(0x009C3B)), 30);
    EXPECT_LT(distance(image->at(flag.x + flag.w * 0.75f, flag.y + flag.h / 2), hex(0xFFDF00)), 30);
    EXPECT_TRUE(ScreenshotTest::device->player()->problems().empty());
}

TEST_F(ScreenshotTest, CardsHaveRoundCornersAndAShadowBelow) {
    const Rect card = rect("PlanCard");
    const Rgb background = hex(0xF6F1E9);
    EXPECT_LT(distance(image->at(card.x + card.w / 2, card.y + 20), hex(0xFFFFFF)), 6);
    // The corner pixel lies outside the 40-pixel rounding.
    EXPECT_GT(distance(image->at(card.x + 2, card.y + 2), hex(0xFFFFFF)), 20);
    // Below the card the shadow darkens the background; far to its side the background is untouched.
    const Rgb under = image->at(card.x + card.w / 2, card.y + card.h + 4);
    EXPECT_LT(under.r + under.g + under.b, background.r + background.g + background.b - 20);
    EXPECT_LT(distance(image->at(card.x - 50, card.y + card.h / 2), background), 6);
}

TEST_F(ScreenshotTest, FillsAndProgressCoverTheirShare) {
    const Rect bar = rect("PlanBar");  // 62 %
    EXPECT_LT(distance(image->at(bar.x + bar.w * 0.4f, bar.y + bar.h / 2), hex(0xE0A93B)), 12);
    EXPECT_LT(distance(image->at(bar.x + bar.w * 0.8f, bar.y + bar.h / 2), hex(0xEDE6DA)), 12);
    const Rect meter = rect("Meter");  // 40 %, horizontal
    EXPECT_LT(distance(image->at(meter.x + meter.w * 0.2f, meter.y + meter.h / 2), hex(0x2E7D5B)), 12);
    EXPECT_GT(distance(image->at(meter.x + meter.w * 0.7f, meter.y + meter.h / 2), hex(0x2E7D5B)), 60);
    // The ring (70 %, clockwise from the top): the right side is filled, the upper left is not.
    const Rect ring = rect("Ring");
    const float cx = ring.x + ring.w / 2, cy = ring.y + ring.h / 2, at = ring.w * 0.42f;
    EXPECT_LT(distance(image->at(cx + at, cy), hex(0x3F4E8C)), 12);
    EXPECT_LT(distance(image->at(cx, cy + at), hex(0x3F4E8C)), 12);
    EXPECT_LT(distance(image->at(cx - at * 0.7f, cy + at * 0.7f), hex(0x3F4E8C)), 12);
    EXPECT_LT(distance(image->at(cx - at * 0.7f, cy - at * 0.7f), hex(0xEDE6DA)), 12);
}

TEST_F(ScreenshotTest, TextIsDrawnWhereItsElementIs) {
    // Light letters on the dark header.
    const Rect title = rect("Title");
    EXPECT_GT(image->count(title, hex(0xFFFFFF), 60), 800);
    // Dark letters in the verse card, and the dimmed placeholder lighter than the typed text.
    EXPECT_GT(image->count(rect("Verse"), hex(0x2B2D42), 60), 2000);
    const int typed = image->count(inset(rect("FieldFull"), 8), hex(0x2B2D42), 60);
    const int dimmedAsTyped = image->count(inset(rect("FieldEmpty"), 8), hex(0x2B2D42), 60);
    EXPECT_GT(typed, 200);
    EXPECT_LT(dimmedAsTyped, typed / 10);
    EXPECT_GT(image->count(inset(rect("FieldEmpty"), 8), hex(0x9C9DA6), 40), 100);
}

TEST_F(ScreenshotTest, ScrollContainersClipAndGroupAlphaBlends) {
    const Rect list = rect("List");
    const Rect row2 = rect("Row2");
    ASSERT_GT(row2.y + row2.h, list.y + list.h);  // the last row runs past the container
    const Rgb below = image->at(list.x + list.w / 2, list.y + list.h + 8);
    EXPECT_GT(distance(below, hex(0xB3402E)), 100);
    EXPECT_LT(distance(image->at(list.x + list.w / 2, row2.y + 10), hex(0xB3402E)), 12);
    // Black at half alpha over white, drawn as one group: where the two black panels overlap it is no darker.
    const Rect inner = rect("HalfInner"), overlap = rect("HalfOverlap");
    const Rgb half = image->at(inner.x + 40, inner.y + 60);
    const Rgb both = image->at(overlap.x + overlap.w / 2, overlap.y + overlap.h / 2);
    EXPECT_NEAR(half.r, 128, 6);
    EXPECT_NEAR(half.g, 128, 6);
    EXPECT_LT(distance(both, half), 6);
}

TEST_F(ScreenshotTest, AScaledTileDrawsSmallerAboutItsCentre) {
    // TilePray has scale 0.92: its left edge moves right by 4 % of its width, so the pixel just inside its
    // laid-out rectangle shows the background, while the same spot of an unscaled tile is white.
    const Rect pray = rect("TilePray"), read = rect("TileRead");
    const float probeY = pray.y + pray.h / 2;
    EXPECT_LT(distance(image->at(read.x + 5, probeY), hex(0xFFFFFF)), 8);
    EXPECT_GT(distance(image->at(pray.x + 5, probeY), hex(0xFFFFFF)), 8);
    EXPECT_LT(distance(image->at(pray.x + pray.w * 0.04f + 5, probeY), hex(0xFFFFFF)), 8);
}

TEST(ScreenshotScript, TheScriptCommandWritesThePng) {
    TempDir dir;
    const std::string png = dir.path() + "/script.png";
    std::istringstream script("start\nscreenshot \"" + png + "\"\n");
    std::ostringstream out;
    ScriptOptions o;
    o.sceneOverlay = {QUORANE_TEST_DATA "/scenes"};
    o.firstScene = "RenderTest";
    ScriptHooks hooks;
    hooks.screenshot = renderScreenshot;
    BehaviourRegistry registry;
    EXPECT_EQ(runScript(script, out, o, registry, hooks), 0) << out.str();
    Image image(png);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.width(), 1080);
    // Drawing took no signal over: a script still stops on SIGTERM and SIGINT like any command.
    for (int sig : {SIGTERM, SIGINT}) {
        struct sigaction now {};
        ASSERT_EQ(::sigaction(sig, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << sig;
    }
}

TEST(ScreenshotParticles, PiecesAreDrawnWhereTheyFlyInTheirColours) {
    ASSERT_TRUE(initSdl(true).ok());
    TempDir dir;
    SimOptions o;
    o.dataDir = dir.path() + "/data";
    o.sceneDirs = {QUORANE_TEST_DATA "/scenes"};
    SimDevice device(o);
    BehaviourRegistry registry;
    ASSERT_TRUE(device.start(registry, "Particles").ok());
    Player& player = *device.player();
    player.findElement("Confetti")->particles()->play();
    for (int i = 0; i < 30; ++i) player.frame(1.f / 60);  // half a second at 300 px/s: a ring of radius 150
    const std::string png = dir.path() + "/particles.png";
    ASSERT_TRUE(renderScreenshot(player, device, png).ok());
    Image image(png);
    ASSERT_TRUE(image.ok());
    const Rgb red = hex(0xE53935);
    // Thrown upwards within 60 degrees: an arc of pieces above the centre, none below it.
    EXPECT_GT(image.count({540 - 180, 960 - 180, 360, 180}, red, 40), 5000);
    EXPECT_EQ(image.count({0, 960 + 30, 1080, 400}, red, 40), 0);
    EXPECT_EQ(image.count({540 - 60, 960 - 60, 120, 120}, red, 40), 0) << "the centre they flew from is empty";
}

}  // namespace
}  // namespace quorane::backend
