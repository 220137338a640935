// Drawing again only what changed gives the picture a whole drawing gives, and the renderer's costs follow
// what shows: texts make textures for the lines in view, shapes of many sizes stay within their budget,
// and what changes out of view does not count as a change.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "backends/desktop/renderer.h"
#include "runtime/particles.h"
#include "runtime/layout.h"

namespace quorane::backend {
namespace {

Element& child(Element& parent, float x, float y, float w, float h, Color color = {1, 1, 1, 0}) {
    auto e = std::make_unique<Element>();
    e->setX(x);
    e->setY(y);
    e->setW(w);
    e->setH(h);
    e->setColor(color);
    return parent.add(std::move(e));
}

// A rounded panel (radius 9999: a disc) with a soft shadow, and a line of text.
Element& panel(Element& parent, float x, float y, float w, float h, Color color, float radius) {
    Element& e = child(parent, x, y, w, h, color);
    e.setRadius(radius);
    e.setShadow(true);
    return e;
}

Element& label(Element& parent, float x, float y, float w, float h, const std::string& text, float size,
               Color color) {
    Element& e = child(parent, x, y, w, h);
    e.setText(text);
    e.setFontSize(size);
    e.setTextColor(color);
    return e;
}

class RenderChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto a = OffscreenCanvas::create();
        auto b = OffscreenCanvas::create();
        ASSERT_TRUE(a.ok() && b.ok());
        partial = std::move(*a);
        whole = std::move(*b);
    }
    void layout() { layoutTree(root, estimateTextHeight()); }
    // Pixels that differ by more than a rounding step (or `tolerance`) between the two canvases.
    int differences(int tolerance = 2) {
        SDL_Surface* p = partial->surface();
        SDL_Surface* w = whole->surface();
        int n = 0;
        for (int y = 0; y < p->h; ++y) {
            const auto* a = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(p->pixels) + y * p->pitch);
            const auto* b = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(w->pixels) + y * w->pitch);
            for (int x = 0; x < p->w; ++x)
                for (int shift : {0, 8, 16})
                    if (std::abs(int((a[x] >> shift) & 0xFF) - int((b[x] >> shift) & 0xFF)) > tolerance) {
                        ++n;
                        break;
                    }
        }
        return n;
    }

    Element root;
    std::unique_ptr<OffscreenCanvas> partial, whole;
};

TEST_F(RenderChangesTest, DrawingWhatChangedGivesTheWholePicture) {
    root.setColor({0.95f, 0.93f, 0.9f, 1});
    Element& card = panel(root, 60, 100, 960, 300, {1, 1, 1, 1}, 40);
    Element& title = label(card, 40, 40, 880, 80, "Bom dia!", 64, {0.2f, 0.2f, 0.3f, 1});
    Element& disc = panel(root, 340, 600, 400, 400, {0.25f, 0.3f, 0.55f, 1}, 9999);
    Element& list = child(root, 0, 1100, 1080, 700);
    list.setScrollable(true);
    list.setLayout(Layout::Column);
    list.setSpacing(20);
    for (int i = 0; i < 30; ++i) {
        Element& row = child(list, 40, 0, 1000, 160, {1, 1, 1, 1});
        row.setRadius(30);
        Element& label = child(row, 30, 0, 900, 160);
        label.setText("Nota " + std::to_string(i + 1));
    }
    // A small box whose pieces fly far outside it, all to one side.
    Element& popper = child(root, 300, 450, 60, 60);
    ParticleSettings burst;
    burst.burst = 40;
    burst.direction = 0;
    burst.spread = 30;
    burst.speed = 1500;
    burst.colors = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.6f, 0.3f, 1}};
    popper.setParticles(std::make_unique<ParticleEmitter>(burst, 3));
    Element& veil = child(root, 0, 0, 1080, 1920, {0, 0, 0.1f, 0.4f});
    veil.setActive(false);
    layout();
    partial->draw(root);
    auto fly = [&](float seconds) {
        for (float t = 0; t < seconds; t += 1.f / 60) popper.particles()->step(1.f / 60, popper.rect.w, popper.rect.h);
    };

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"the disc grows", [&] { disc.setAnimScale(1.23f); }},
        {"the disc shrinks", [&] { disc.setAnimScale(0.71f); }},
        {"a card fades", [&] { card.setAlpha(0.5f); }},
        {"a text changes", [&] { title.setText("Boa noite, e até amanhã"); }},
        {"the list scrolls", [&] { list.setScrollY(333); }},
        {"a row hides", [&] { list.child(8)->setActive(false); }},
        {"the card moves", [&] { card.setY(180); }},
        {"a veil comes over all", [&] { veil.setActive(true); }},
        {"the veil goes", [&] { veil.setActive(false); }},
    };
    for (const Change& c : changes) {
        c.apply();
        layout();
        partial->drawChanged(root);
        whole->draw(root);
        EXPECT_EQ(differences(), 0) << c.what;
    }
    // Turned pieces are resampled along the clip of each area drawn again, so their soft edges may differ
    // by a few steps; a piece missing or left behind differs by far more.
    const Change flights[] = {
        {"confetti bursts out of its box", [&] {
             popper.particles()->play();
             fly(0.1f);
         }},
        {"the confetti flies on", [&] { fly(0.2f); }},
        {"the confetti falls away", [&] { fly(5); }},
    };
    for (const Change& c : flights) {
        c.apply();
        layout();
        partial->drawChanged(root);
        whole->draw(root);
        EXPECT_EQ(differences(40), 0) << c.what;
    }
}

// An animation going on over a still scene draws each frame over a kept picture of what lies beneath the
// first element that changes. Every frame must still equal a whole drawing: while the animation runs,
// when something beneath it changes, goes or comes, and inside a group drawn on a layer.
TEST_F(RenderChangesTest, AnimationsOverAStillBackdropGiveTheWholePicture) {
    root.setColor({0.1f, 0.14f, 0.28f, 1});
    // Blended layers beneath the animation. (Rounded shapes are scaled pieces, resampled along the clip of
    // an area drawn again: a soft edge cut by an area may differ by a step or two from a whole drawing. So
    // the layers here are plain, and nothing that changes meets the disc's edge.)
    Element& glow = child(root, 500, -200, 900, 900, {0.3f, 0.4f, 0.7f, 0.3f});
    Element& card = panel(root, 60, 300, 960, 500, {1, 1, 1, 0.9f}, 40);
    Element& title = label(card, 40, 40, 880, 120, "Senhor, obrigado por este dia", 56, {0.2f, 0.2f, 0.3f, 1});
    Element& halo = child(root, 240, 900, 600, 700, {0.3f, 0.35f, 0.6f, 0.2f});
    Element& hidden = child(root, 120, 860, 300, 300, {0.6f, 0.5f, 0.2f, 1});  // a closed panel, say
    hidden.setActive(false);
    Element& disc = panel(root, 340, 1000, 400, 400, {0.25f, 0.3f, 0.55f, 1}, 9999);
    Element& word = label(disc, 0, 150, 400, 100, "Inspire", 60, {1, 1, 1, 1});
    Element& group = child(root, 100, 1500, 880, 300, {0.9f, 0.9f, 0.95f, 1});
    group.setAlpha(0.6f);
    Element& inside = child(group, 40, 20, 300, 100, {0.8f, 0.3f, 0.2f, 1});
    Element& veil = child(root, 0, 0, 1080, 1920, {0.96f, 0.94f, 0.91f, 0});
    layout();
    partial->draw(root);
    partial->drawChanged(root);

    struct Step {
        const char* what;
        int frames;
        std::function<void(int)> frame;
        bool overBackdrop;  // whether the steady frames must have drawn over a kept picture
    };
    const Step steps[] = {
        {"the disc breathes", 12, [&](int i) { disc.setAnimScale(1 + 0.02f * float(i)); }, true},
        {"a hidden panel beneath changes while the disc goes on", 8,
         [&](int i) {
             disc.setAnimScale(i % 2 ? 1.22f : 1.24f);
             hidden.setColor(hidden.color().withAlpha(1 - 0.1f * float(i)));
         }, true},
        {"its word fades", 8, [&](int i) { word.setTextColor(word.textColor().withAlpha(1 - 0.1f * float(i))); }, true},
        {"the card beneath changes its text while the disc goes on", 3,
         [&](int i) {
             disc.setAnimScale(1.2f - 0.02f * float(i));
             if (i == 1) title.setText("Boa noite");
         }, false},
        {"the disc goes on", 6, [&](int i) { disc.setAnimScale(1.1f - 0.02f * float(i)); }, true},
        {"the glow beneath goes", 3,
         [&](int i) {
             disc.setAnimScale(1 + 0.02f * float(i));
             if (i == 0) glow.setActive(false);
         }, false},
        {"a panel comes beneath", 4,
         [&](int i) {
             disc.setAnimScale(1.1f + 0.02f * float(i));
             if (i == 0) halo.setColor({0.8f, 0.2f, 0.3f, 0.5f});
         }, false},
        {"something inside a group moves, once the picture beneath is made again", 8,
         [&](int i) {
             inside.setX(40 + 20 * float(i));
             if (i == 0) halo.setColor(halo.color().withAlpha(0.4f));
         }, true},
        {"a veil comes over all", 10, [&](int i) { veil.setColor(veil.color().withAlpha(0.1f * float(i))); }, true},
        {"the veil goes and the card fades", 6,
         [&](int i) {
             veil.setColor(veil.color().withAlpha(0.8f - 0.15f * float(i)));
             card.setAlpha(0.9f - 0.1f * float(i));
         }, false},
    };
    for (const Step& step : steps) {
        bool over = false;
        for (int i = 0; i < step.frames; ++i) {
            step.frame(i);
            layout();
            partial->drawChanged(root);
            if (i >= 3) over = over || partial->renderer().drewOverBackdrop();
            whole->draw(root);
            ASSERT_EQ(differences(), 0) << step.what << ", frame " << i;
        }
        if (step.overBackdrop) {
            EXPECT_TRUE(over) << step.what << ": never drawn over the kept picture";
        }
    }
}

// A zoom or a fade too slow to move a pixel, or to change a colour by a step, between two frames is no
// change yet; it is drawn once it does.
// What lies beneath a panel is left undrawn only where the panel hides it whole: under an opaque square
// panel; not in a rounded panel's corners, under one half transparent, or under one in a faded group.
TEST_F(RenderChangesTest, WhatAPanelHidesWholeIsAllItHides) {
    root.setColor({0.9f, 0.1f, 0.1f, 1});
    Element& under = panel(root, 200, 300, 600, 600, {0.1f, 0.8f, 0.1f, 1}, 9999);
    Element& group = child(root, 0, 0, 1080, 1920);
    Element& cover = child(group, 0, 0, 1080, 1920, {0.1f, 0.1f, 0.9f, 1});
    cover.setRadius(0);
    (void)under;
    auto pixel = [&](float x, float y) {
        SDL_Surface* s = whole->surface();
        const int px = int(x / 1080 * float(s->w)), py = int(y / 1920 * float(s->h));
        const Uint32 v = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + py * s->pitch)[px];
        Uint8 r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        return std::array<int, 3>{r, g, b};
    };
    auto greenish = [](std::array<int, 3> c) { return c[1] > c[0] + 20 && c[1] > 60; };
    auto redish = [](std::array<int, 3> c) { return c[0] > c[1] + 20 && c[0] > 60; };
    struct Case {
        const char* what;
        float radius, alpha, groupAlpha;
        bool corner, middle;  // the red behind shows in the corner, the green disc in the middle
    } cases[] = {
        {"an opaque square panel", 0, 1, 1, false, false},
        {"a rounded panel", 300, 1, 1, true, false},
        {"a panel half transparent", 0, 0.5f, 1, true, true},
        {"a panel in a faded group", 0, 1, 0.5f, true, true},
    };
    for (const Case& c : cases) {
        cover.setRadius(c.radius);
        cover.setAlpha(c.alpha);
        group.setAlpha(c.groupAlpha);
        layout();
        whole->draw(root);
        EXPECT_EQ(redish(pixel(4, 4)), c.corner) << c.what;
        EXPECT_EQ(greenish(pixel(500, 600)), c.middle) << c.what;
    }
}

TEST_F(RenderChangesTest, LessThanAPixelIsNoChangeYet) {
    Element& disc = child(root, 340, 600, 400, 400, {0.25f, 0.3f, 0.55f, 1});
    disc.setRadius(9999);
    layout();
    Renderer& r = partial->renderer();
    r.changedAreas(root);
    disc.setAnimScale(1.0004f);  // 0.16 canvas pixels wider
    EXPECT_TRUE(r.changedAreas(root).empty());
    disc.setColor(disc.color().withAlpha(0.9996f));
    EXPECT_TRUE(r.changedAreas(root).empty());
    disc.setAnimScale(1.01f);
    EXPECT_FALSE(r.changedAreas(root).empty());
    disc.setColor(disc.color().withAlpha(0.98f));
    EXPECT_FALSE(r.changedAreas(root).empty());
}

TEST_F(RenderChangesTest, ALongTextMakesTexturesForTheLinesInViewOnly) {
    Element& text = child(root, 0, 0, 1080, 1920);
    std::string many;
    for (int i = 0; i < 3000; ++i) many += "linha " + std::to_string(i) + "\n";
    text.setText(many);
    text.setVAlign(VAlign::Top);
    layout();
    partial->draw(root);
    // 3000 lines of about 55 pixels, 1080 wide: some 700 MB of textures if all were made.
    EXPECT_LT(partial->renderer().cachedTextureBytes(), std::size_t(32) << 20);
}

TEST_F(RenderChangesTest, AGrowingCircleStaysWithinTheTextureBudget) {
    Element& disc = panel(root, 40, 40, 1000, 1000, {0.25f, 0.3f, 0.55f, 1}, 9999);
    layout();
    for (int i = 0; i < 120; ++i) {
        disc.setAnimScale(0.3f + 0.006f * float(i));
        partial->drawChanged(root);
    }
    // One disc and one shadow for each radius would hold some 600 MB.
    EXPECT_LT(partial->renderer().cachedTextureBytes(), std::size_t(64) << 20);
}

TEST_F(RenderChangesTest, WhatChangesOutOfViewIsNoChange) {
    Element& list = child(root, 0, 200, 1080, 800);
    list.setScrollable(true);
    list.setLayout(Layout::Column);
    for (int i = 0; i < 100; ++i) child(list, 0, 0, 1080, 200, {1, 1, 1, 1}).setText("Nota");
    layout();
    Renderer& r = partial->renderer();
    r.changedAreas(root);
    list.child(90)->setColor({1, 0, 0, 1});
    EXPECT_TRUE(r.changedAreas(root).empty());
    list.child(2)->setColor({1, 0, 0, 1});
    EXPECT_FALSE(r.changedAreas(root).empty());
}

}  // namespace
// What the renderer keeps of a long list's rows (what each covered when last drawn) follows every change
// below: after each (and a layout pass, as in the frame loop) drawing what changed gives the whole picture.
TEST_F(RenderChangesTest, WhatIsKeptOfALongListFollowsItsChanges) {
    Element& list = child(root, 0, 200, 1080, 1400);
    list.setScrollable(true);
    list.setLayout(Layout::Column);
    list.setSpacing(10);
    for (int i = 0; i < 300; ++i) {
        Element& row = child(list, 40, 0, 1000, 180, {1, 1, 1, 1});
        child(row, 20, 20, 900, 100).setText("Nota " + std::to_string(i));
    }
    const auto row = [&](std::size_t i) -> Element& { return *list.child(i); };
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"nothing", [] {}},
        {"a row out of view changes colour", [&] { row(200).setColor({1, 0, 0, 1}); }},
        {"a row in view changes its text", [&] { row(1).child(0)->setText("Outra"); }},
        {"scrolled down", [&] { list.setScrollY(20000); }},
        {"a row above the view hidden", [&] { row(10).setActive(false); }},
        {"a row in view hidden", [&] { row(115).setActive(false); }},
        {"a row below the view hidden", [&] { row(290).setActive(false); }},
        {"rows shown again", [&] { for (auto& c : list.children) c->setActive(true); }},
        {"a row far away scaled over the view", [&] {
             row(130).setScaleX(40);
             row(130).setScaleY(40);
         }},
        {"scaled back", [&] {
             row(130).setScaleX(1);
             row(130).setScaleY(1);
         }},
        {"a row far away moved sideways", [&] { row(5).setX(10); }},
        {"a row removed", [&] { list.remove(list.child(3)); }},
        {"a row added at the end", [&] { child(list, 40, 0, 1000, 180, {0, 0, 1, 1}); }},
        {"the whole screen scaled", [&] {
             root.setScaleX(0.8f);
             root.setScaleY(0.8f);
         }},
        {"the list moved", [&] { list.setY(260); }},
        {"scrolled to the top", [&] { list.setScrollY(0); }},
    };
    layout();
    partial->draw(root);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        layout();
        partial->drawChanged(root);
        whole->draw(root);
        EXPECT_EQ(differences(), 0);
        partial->drawChanged(root);  // nothing changed since: the picture stays
        EXPECT_EQ(differences(), 0);
    }
}

}  // namespace quorane::backend
