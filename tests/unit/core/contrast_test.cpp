// Every text of every scene is readable against what lies behind it: a contrast ratio of at least 4.5:1, or
// 3:1 for large text. The background of a text is found in drawing order: the panels of its ancestors, of
// the elements drawn before it under its middle, and its own, each laid over the ones before by its alpha.
// Texts a screen fills in later (empty in the file) are checked with the colours the file gives them; a
// picture behind a text counts with its pixel under the text's middle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/common/stb_pictures.h"
#include "runtime/layout.h"
#include "runtime/scene_loader.h"

namespace quorane {
namespace {

// The canvas is 1080 pixels wide and shows at a phone's width of 360 device pixels: three canvas pixels
// make one. Large text is 24 device pixels, or 18.7 in bold.
constexpr float kCanvasPixelsPerPixel = 3;
constexpr float kLarge = 24 * kCanvasPixelsPerPixel, kLargeBold = 18.7f * kCanvasPixelsPerPixel;

struct Rgb {
    double r = 1, g = 1, b = 1;
};

Rgb over(Rgb below, const Color& c, double alpha) {
    const double a = std::clamp(double(c.a) * alpha, 0.0, 1.0);
    return {below.r * (1 - a) + c.r * a, below.g * (1 - a) + c.g * a, below.b * (1 - a) + c.b * a};
}

double luminance(Rgb c) {
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(Rgb a, Rgb b) {
    double la = luminance(a), lb = luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

std::string hex(Rgb c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", int(std::lround(c.r * 255)), int(std::lround(c.g * 255)),
                  int(std::lround(c.b * 255)));
    return buf;
}

// An element paints a panel of its colour; icons are glyphs, never backgrounds.
bool paintsPanel(const Element& e) { return e.sprite().empty() && !e.picture() && e.color().a > 0.002f; }

bool contains(const Rect& r, float x, float y) { return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h; }

// A built-in picture ("img/tab_on"), read once.
const platform::Picture* builtinPicture(const std::string& sprite) {
    static std::map<std::string, std::optional<platform::Picture>> cache;
    auto [it, made] = cache.try_emplace(sprite);
    if (made) {
        for (const std::string& dir : backend::builtinResourceDirs()) {
            std::ifstream in(dir + "/" + sprite + ".png", std::ios::binary);
            if (!in) continue;
            platform::Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (auto picture = backend::StbPictures().decode(bytes)) it->second = std::move(*picture);
            break;
        }
    }
    return it->second ? &*it->second : nullptr;
}

// Lays what an element paints at (x, y) over `bg`: its panel, or the pixel of its picture there, tinted.
void layElement(const Element& e, float x, float y, double alpha, Rgb& bg) {
    if (!contains(e.rect, x, y)) return;
    if (paintsPanel(e)) {
        bg = over(bg, e.color(), alpha);
    } else if (e.sprite().rfind("img/", 0) == 0 && e.rect.w > 0 && e.rect.h > 0) {
        if (const platform::Picture* p = builtinPicture(e.sprite())) {
            const int px = std::clamp(int((x - e.rect.x) / e.rect.w * float(p->width)), 0, p->width - 1);
            const int py = std::clamp(int((y - e.rect.y) / e.rect.h * float(p->height)), 0, p->height - 1);
            const platform::Rgba& c = p->at(px, py);
            const Color tint = e.color();
            bg = over(bg, Color{c.r / 255.f * tint.r, c.g / 255.f * tint.g, c.b / 255.f * tint.b, c.a / 255.f * tint.a},
                      alpha);
        }
    }
}

// Lays over `bg` what the shown elements of a subtree drawn before the text paint under its middle.
void layBehind(const Element& e, float x, float y, double alpha, Rgb& bg) {
    if (!e.active()) return;
    alpha *= e.alpha();
    layElement(e, x, y, alpha, bg);
    if (e.scrollable() && !contains(e.rect, x, y)) return;
    for (const auto& c : e.children) layBehind(*c, x, y, alpha, bg);
}

// What lies behind the text: its ancestors' panels (shown whenever it is), what each of them draws before
// the branch that holds the text, and the text's own panel.
Rgb backgroundOf(const Element& text) {
    std::vector<const Element*> chain;
    for (const Element* e = &text; e; e = e->parent) chain.insert(chain.begin(), e);
    const float x = text.rect.x + text.rect.w / 2, y = text.rect.y + text.rect.h / 2;
    Rgb bg;  // a white page under everything
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const Element& a = *chain[i];
        // An ancestor lies behind wherever it is laid out (a template's rows are laid out in a folder of no size).
        if (paintsPanel(a)) bg = over(bg, a.color(), 1);
        else if (a.rect.w > 0 && a.rect.h > 0) layElement(a, x, y, 1, bg);
        if (i + 1 == chain.size()) break;
        for (const auto& c : a.children) {
            if (c.get() == chain[i + 1]) break;
            layBehind(*c, x, y, 1, bg);
        }
    }
    return bg;
}

struct Failure {
    std::string where, text;
    Rgb fg, bg;
    double ratio, needed;
};

void checkTexts(const std::string& scene, const Element& e, std::vector<Failure>& out) {
    if (e.hasText() && !e.isInput()) {
        const Rgb bg = backgroundOf(e);
        // A text that fades in (its colour transparent in the file) is checked as it ends, at full strength.
        Color color = e.textColor();
        if (color.a <= 0.002f) color.a = 1;
        const Rgb fg = over(bg, color, 1);
        const bool large = e.fontSize() >= kLarge || (e.bold() && e.fontSize() >= kLargeBold);
        const double needed = large ? 3.0 : 4.5;
        const double ratio = contrast(fg, bg);
        if (ratio < needed) out.push_back({scene + ": " + e.path(), e.text().substr(0, 40), fg, bg, ratio, needed});
    }
    for (const auto& c : e.children) checkTexts(scene, *c, out);
}

TEST(Contrast, EveryTextOfEverySceneIsReadableOnItsBackground) {
    BehaviourRegistry registry;
    registerAppBehaviours(registry);
    SceneLibrary library({backend::scenesDir()});
    const auto names = library.names();
    ASSERT_FALSE(names.empty());
    std::vector<Failure> failures;
    for (const std::string& name : names) {
        auto scene = library.instantiate(name, registry, nullptr);
        ASSERT_TRUE(scene.ok()) << scene.error();
        layoutTree(*scene->root, estimateTextHeight());
        checkTexts(name, *scene->root, failures);
    }
    for (const Failure& f : failures) {
        char ratio[64];
        std::snprintf(ratio, sizeof ratio, "%.2f:1 (needs %.1f:1)", f.ratio, f.needed);
        ADD_FAILURE() << f.where << " \"" << f.text << "\": " << hex(f.fg) << " on " << hex(f.bg) << ", " << ratio;
    }
}

// The measure itself, on the pairs the guidelines publish.
TEST(Contrast, RatioOfKnownPairs) {
    EXPECT_NEAR(contrast({0, 0, 0}, {1, 1, 1}), 21.0, 0.01);
    EXPECT_NEAR(contrast({1, 1, 1}, {1, 1, 1}), 1.0, 0.001);
    // White on the old gold of the buttons, and on the darker gold that replaced it.
    EXPECT_NEAR(contrast({1, 1, 1}, {0xE0 / 255.0, 0xA9 / 255.0, 0x3B / 255.0}), 2.12, 0.01);
    EXPECT_GT(contrast({1, 1, 1}, {0x8A / 255.0, 0x5A / 255.0, 0.0}), 4.5);
}

}  // namespace
}  // namespace quorane
