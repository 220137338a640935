// What changed between two drawings of a small screen: the areas a backend that keeps its picture draws
// again, for each kind of change, and none when nothing changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/layout.h"
#include "runtime/paint_changes.h"
#include "runtime/paint_list.h"

namespace quorane {
namespace {

// The default colour has zero alpha, so containers and the label get no fill of their own and only
// what they hold is drawn. The parent takes ownership; the returned reference stays good while the
// element lives in the tree.
Element& child(Element& parent, float x, float y, float w, float h, Color color = {1, 1, 1, 0}) {
    auto e = std::make_unique<Element>();
    e->setX(x);
    e->setY(y);
    e->setW(w);
    e->setH(h);
    e->setColor(color);
    return parent.add(std::move(e));
}

// A card, a scroll container with two rows, a half-transparent group, two overlapping squares and a label,
// drawn at half scale.
struct Screen {
    Element root;
    // Plain pointers into the tree that root owns. Paint lists also point at these elements, so a
    // Screen must outlive the lists drawn from it.
    Element *card, *scroller, *row, *group, *under, *over, *label;

    // The positions matter to the cases below. The rows reach down to 220 in a container 150 high,
    // leaving 70 to scroll, so a scroll of 60 is not clamped. The squares share the area from
    // (700, 900) to (800, 1000), and under is added first, so over is drawn on top of it.
    Screen() {
        root.setW(1080);
        root.setH(1920);
        card = &child(root, 40, 40, 400, 200, {1, 1, 1, 1});
        card->setRadius(24);
        scroller = &child(root, 40, 300, 1000, 150);
        scroller->setScrollable(true);
        row = &child(*scroller, 0, 0, 1000, 100, {0.7f, 0.2f, 0.1f, 1});
        child(*scroller, 0, 120, 1000, 100, {0.1f, 0.2f, 0.7f, 1});
        group = &child(root, 40, 800, 300, 300);
        group->setAlpha(0.5f);
        child(*group, 0, 0, 200, 200, {0, 0, 1, 1});
        under = &child(root, 600, 800, 200, 200, {1, 0, 0, 1});
        over = &child(root, 700, 900, 200, 200, {0, 1, 0, 1});
        label = &child(root, 40, 1200, 600, 80);
        label->setText("Bom dia");
        label->setFontSize(48);
        label->setTextColor({0.1f, 0.1f, 0.1f, 1});
        layoutTree(root, estimateTextHeight());
    }

    // Lays out again first, so that changes made through the setters reach the list. Each call
    // returns its own list, which lets a test keep the earlier drawing and compare it with a later
    // one.
    PaintList draw(float scale = 0.5f) {
        layoutTree(root, estimateTextHeight());
        PaintList list;
        PaintSettings settings;
        settings.scale = scale;
        buildPaintList(root, {}, settings, list);
        return list;
    }
};

// Output pixels at half scale.
PaintRect half(int x, int y, int w, int h) {
    // Integer division, so pass even numbers: an odd coordinate would lose half a pixel and no
    // longer match the drawing.
    return {x / 2, y / 2, w / 2, h / 2};
}

// One area must hold the whole rectangle. A rectangle covered only by two areas together counts as
// not covered.
bool covers(const std::vector<PaintRect>& areas, const PaintRect& r) {
    for (const PaintRect& a : areas)
        if (a.x <= r.x && a.y <= r.y && a.x + a.w >= r.x + r.w && a.y + a.h >= r.y + r.h) return true;
    return false;
}

// A partial overlap is enough, so a false result means no area reaches into the rectangle.
bool touches(const std::vector<PaintRect>& areas, const PaintRect& r) {
    for (const PaintRect& a : areas)
        if (meets(a, r)) return true;
    return false;
}

TEST(PaintChanges, TheSameDrawingChangesNothing) {
    Screen s;
    // Two separate lists built from the same state, so the comparison has to go by what they
    // contain and not by which list it is.
    const PaintList a = s.draw(), b = s.draw();
    PaintChanges changes;
    EXPECT_TRUE(changes.between(a, b).empty());
}

TEST(PaintChanges, EachChangeGivesWhatItCoveredAndCovers) {
    struct Case {
        const char* what;
        std::function<void(Screen&)> change;
        std::vector<PaintRect> covered;  // must lie within the areas
        std::vector<PaintRect> apart;    // must not be touched
    };
    // The covered rectangles follow what is really drawn: the group is 300 by 300, but only its
    // 200 by 200 child paints, so only that must be redrawn. A move needs both the old and the new
    // place, and a scroll the container's whole visible box. Removing and adding an element puts
    // it last in drawing order, which alters pixels only where the squares overlap.
    const std::vector<Case> cases = {
        {"a colour",
         [](Screen& s) {
             s.card->setColor({0.9f, 0.9f, 0.5f, 1});
         },
         {half(40, 40, 400, 200)},
         {half(600, 800, 300, 300), half(40, 1200, 600, 80)}},
        {"a move",
         [](Screen& s) { s.card->setX(500); },
         {half(40, 40, 400, 200), half(500, 40, 400, 200)},
         {half(40, 1200, 600, 80)}},
        {"a text",
         [](Screen& s) { s.label->setText("Boa noite"); },
         {half(40, 1200, 600, 80)},
         {half(40, 40, 400, 200)}},
        {"an element hidden",
         [](Screen& s) { s.row->setActive(false); },
         {half(40, 300, 1000, 100)},
         {half(40, 40, 400, 200)}},
        {"a group's alpha",
         [](Screen& s) { s.group->setAlpha(0.8f); },
         {half(40, 800, 200, 200)},
         {half(40, 40, 400, 200)}},
        {"a scroll",
         [](Screen& s) { s.scroller->setScrollY(60); },
         {half(40, 300, 1000, 150)},
         {half(40, 40, 400, 200), half(40, 1200, 600, 80)}},
        // The green square goes under the red one: where they overlap shows the new order.
        {"an order",
         [](Screen& s) { s.root.add(s.root.remove(s.under)); },
         {half(700, 900, 100, 100)},
         {half(40, 40, 400, 200)}},
    };
    for (const Case& c : cases) {
        // A new screen for each case, so that one change does not carry over into the next
        // comparison.
        Screen s;
        const PaintList before = s.draw();
        c.change(s);
        const PaintList now = s.draw();
        PaintChanges changes;
        const std::vector<PaintRect>& areas = changes.between(before, now);
        // With no areas at all, every check on the rectangles that must stay apart would pass
        // without proving anything.
        ASSERT_FALSE(areas.empty()) << c.what;
        for (const PaintRect& r : c.covered) EXPECT_TRUE(covers(areas, r)) << c.what;
        for (const PaintRect& r : c.apart) EXPECT_FALSE(touches(areas, r)) << c.what;
    }
}

TEST(PaintChanges, ANewScaleIsTheWholeCanvas) {
    Screen s;
    // The canvas goes from 540 by 960 to 810 by 1440 output pixels, so areas of the old picture no
    // longer line up with the new one. The expected area is the canvas of the later list.
    const PaintList a = s.draw(0.5f), b = s.draw(0.75f);
    PaintChanges changes;
    const std::vector<PaintRect>& areas = changes.between(a, b);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], b.canvas);
}

TEST(PaintChanges, AreasMergeIntoFewAndPastThreeQuartersIntoTheCanvas) {
    const PaintRect canvas{0, 0, 1000, 1000};
    // Rows one under another become one area; two apart stay two.
    std::vector<PaintRect> rows;
    // Ten strips 20 high, edge to edge from 0 to 200, fill their common box of 300 by 200 exactly,
    // so joining them adds no pixel. Joining the distant square as well would add a great many,
    // and two areas are far below the limit of 24.
    for (int i = 0; i < 10; ++i) rows.push_back({0, i * 20, 300, 20});
    rows.push_back({700, 900, 50, 50});
    PaintChanges::merge(rows, canvas, 24);
    EXPECT_EQ(rows, (std::vector<PaintRect>{{0, 0, 300, 200}, {700, 900, 50, 50}}));
    // Over the limit, the pairs that waste least are joined.
    std::vector<PaintRect> spots;
    // Small squares along the diagonal, none touching another, so only the limit of 3 forces
    // joins. Joining two neighbours gives a box of 160 by 160 for 200 pixels of change. The test
    // fixes the number of areas left, not which squares end up together.
    for (int i = 0; i < 6; ++i) spots.push_back({i * 150, i * 150, 10, 10});
    PaintChanges::merge(spots, canvas, 3);
    EXPECT_EQ(spots.size(), 3u);
    // The two bands cover 800,000 of the 1,000,000 pixels, which is over three quarters, so one
    // full redraw replaces them. The third rectangle ends at -30, wholly outside the canvas, and
    // must not stretch the result beyond it.
    std::vector<PaintRect> most = {{0, 0, 1000, 400}, {0, 500, 1000, 400}, {-50, -50, 20, 20}};
    PaintChanges::merge(most, canvas, 24);
    EXPECT_EQ(most, (std::vector<PaintRect>{canvas}));
}

}  // namespace
}  // namespace quorane
