// The layout pass lays out again only what changed: after any change, what shows sits where a layout of
// the whole tree from scratch puts it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "runtime/layout.h"
#include "runtime/player.h"

namespace quorane {
namespace {

Element& child(Element& parent, float w, float h) {
    auto e = std::make_unique<Element>();
    e->setW(w);
    e->setH(h);
    return parent.add(std::move(e));
}

// A screen with a header and a scrolled grid of boxes, each holding a title and a text of automatic height
// in a column: what the list screens build.
struct ListScreen {
    Element root;
    Element* scroller = nullptr;
    Element* grid = nullptr;
    Element* header = nullptr;

    explicit ListScreen(int boxes) {
        header = &child(root, 1080, 300);
        header->setLayout(Layout::Column);
        header->setFitContent(true);
        child(*header, 1080, 120);
        scroller = &child(root, 1080, 1500);
        scroller->setY(320);
        scroller->setScrollable(true);
        grid = &child(*scroller, 1000, 0);
        grid->setLayout(Layout::Grid);
        grid->setFitContent(true);
        grid->setSpacing(20);
        for (int i = 0; i < boxes; ++i) {
            Element& box = child(*grid, 480, 380);
            box.name = std::to_string(i);
            Element& content = child(box, 0, 0);
            content.setStretchW(true);
            content.setStretchH(true);
            content.setLayout(Layout::Column);
            Element& title = child(content, 400, 60);
            title.setText("Nota " + std::to_string(i));
            Element& text = child(content, 400, 0);
            text.setAutoHeight(true);
            text.setStretchW(true);
            text.setText("Obrigado, Senhor.");
        }
    }
};

std::unique_ptr<Element> freshCopy(const Element& e) {
    auto copy = e.cloneTree();
    std::function<void(const Element&, Element&)> scroll = [&](const Element& a, Element& b) {
        b.setScrollY(a.scrollY());
        for (std::size_t i = 0; i < a.children.size(); ++i) scroll(*a.children[i], *b.children[i]);
    };
    scroll(e, *copy);
    return copy;
}

bool meets(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every active element whose parent shows has the rectangle a layout from scratch gives it.
void expectAsFromScratch(Element& root, const std::string& step) {
    const TextMeasurer m = estimateTextHeight();
    layoutTree(root, m);
    auto fresh = freshCopy(root);
    layoutTree(*fresh, m);
    std::function<void(const Element&, const Element&, Rect)> compare = [&](const Element& a, const Element& b,
                                                                           Rect view) {
        if (!b.active()) return;
        EXPECT_FLOAT_EQ(a.rect.x, b.rect.x) << step << ": " << b.path();
        EXPECT_FLOAT_EQ(a.rect.y, b.rect.y) << step << ": " << b.path();
        EXPECT_FLOAT_EQ(a.rect.w, b.rect.w) << step << ": " << b.path();
        EXPECT_FLOAT_EQ(a.rect.h, b.rect.h) << step << ": " << b.path();
        EXPECT_FLOAT_EQ(a.scrollY(), b.scrollY()) << step << ": " << b.path();
        if (!meets(b.extent, view)) return;  // out of view, its insides may catch up later
        if (b.scrollable()) {
            const float x0 = std::max(view.x, b.rect.x), y0 = std::max(view.y, b.rect.y);
            view = {x0, y0, std::min(view.x + view.w, b.rect.x + b.rect.w) - x0,
                    std::min(view.y + view.h, b.rect.y + b.rect.h) - y0};
        }
        ASSERT_EQ(a.children.size(), b.children.size());
        for (std::size_t i = 0; i < a.children.size(); ++i) compare(*a.children[i], *b.children[i], view);
    };
    compare(root, *fresh, {0, 0, kCanvasWidth, kCanvasHeight});
    // An idle pass, as the next frame makes: the next change is then the only one since the last pass.
    layoutTree(root, m);
}

TEST(Layout, WhatShowsSitsWhereAFullLayoutPutsIt) {
    ListScreen s(400);
    expectAsFromScratch(s.root, "first layout");
    struct Step {
        const char* what;
        std::function<void(ListScreen&)> change;
    };
    const Step steps[] = {
        {"nothing changed", [](ListScreen&) {}},
        {"scrolled", [](ListScreen& s) { s.scroller->setScrollY(2400); }},
        {"a text in view grows", [](ListScreen& s) { s.grid->child(13)->child(0)->child(1)->setText(std::string(400, 'x')); }},
        {"a text out of view changes", [](ListScreen& s) { s.grid->child(300)->child(0)->child(0)->setText("Nova"); }},
        {"scrolled to it", [](ListScreen& s) { s.scroller->setScrollY(300 / 2 * 400 - 200); }},
        {"boxes hidden by a search", [](ListScreen& s) {
             for (std::size_t i = 0; i < s.grid->childCount(); ++i) s.grid->child(i)->setActive(i % 7 == 0);
         }},
        {"scrolled past the end (clamped)", [](ListScreen& s) { s.scroller->setScrollY(1e9f); }},
        {"every box shown again", [](ListScreen& s) {
             for (std::size_t i = 0; i < s.grid->childCount(); ++i) s.grid->child(i)->setActive(true);
         }},
        {"a hidden subtree changed, then shown", [](ListScreen& s) {
             s.header->child(0)->setActive(false);
             s.header->child(0)->setH(200);
         }},
        {"shown", [](ListScreen& s) { s.header->child(0)->setActive(true); }},
        {"a box added", [](ListScreen& s) { child(*s.grid, 480, 500); }},
        {"back to the top", [](ListScreen& s) { s.scroller->setScrollY(0); }},
        {"a box removed", [](ListScreen& s) { s.grid->remove(s.grid->child(0)); }},
        {"an animation offset", [](ListScreen& s) { s.grid->child(1)->setAnimDy(35); }},
        // A long list keeps which boxes lay out of view while nothing changes; each of these changes one.
        {"nothing changed again", [](ListScreen&) {}},
        {"a box out of view grows", [](ListScreen& s) { s.grid->child(350)->setH(900); }},
        {"a box out of view hidden", [](ListScreen& s) { s.grid->child(351)->setActive(false); }},
        {"a box out of view takes a text height", [](ListScreen& s) { s.grid->child(352)->setAutoHeight(true); }},
        {"and then its text", [](ListScreen& s) { s.grid->child(352)->setText(std::string(3000, 'x')); }},
        {"a box out of view gets a child", [](ListScreen& s) { child(*s.grid->child(353), 10, 10); }},
        {"scrolled down to them", [](ListScreen& s) { s.scroller->setScrollY(350 / 2 * 400 - 100); }},
    };
    for (const Step& step : steps) {
        step.change(s);
        expectAsFromScratch(s.root, step.what);
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace quorane
