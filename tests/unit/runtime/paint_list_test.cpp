// The paint list a small laid-out tree gives: what each element draws, in drawing order and in output
// pixels, with the clips of scroll containers and the layers of groups around what they hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/layout.h"
#include "runtime/paint_list.h"

namespace quorane {
namespace {

using Op = PaintCommand::Op;

Element& child(Element& parent, float x, float y, float w, float h, Color color = {1, 1, 1, 0}) {
    auto e = std::make_unique<Element>();
    e->setX(x);
    e->setY(y);
    e->setW(w);
    e->setH(h);
    e->setColor(color);
    return parent.add(std::move(e));
}

// A card with a border and a shadow, a scroll container with one row in view and one far below it, a
// half-transparent group of two overlapping squares, and a label.
struct Screen {
    Element root;
    Element *card, *scroller, *shown, *hidden, *group, *label;

    Screen() {
        root.setW(1080);
        root.setH(1920);
        card = &child(root, 40, 40, 400, 200, {1, 1, 1, 1});
        card->setRadius(24);
        card->setShadow(true);
        card->setBorderWidth(3);
        card->setBorderColor({0.2f, 0.3f, 0.4f, 1});
        scroller = &child(root, 40, 300, 1000, 400);
        scroller->setScrollable(true);
        shown = &child(*scroller, 0, 0, 1000, 100, {0.7f, 0.2f, 0.1f, 1});
        hidden = &child(*scroller, 0, 1500, 1000, 100, {0.7f, 0.2f, 0.1f, 1});
        group = &child(root, 40, 800, 300, 300);
        group->setAlpha(0.5f);
        child(*group, 0, 0, 200, 200, {0, 0, 1, 1});
        child(*group, 100, 100, 200, 200, {0, 1, 0, 1});
        label = &child(root, 40, 1200, 600, 80);
        label->setText("Bom dia");
        label->setFontSize(48);
        label->setTextColor({0.1f, 0.1f, 0.1f, 1});
        layoutTree(root, estimateTextHeight());
    }
};

std::vector<Op> ops(const PaintList& list) {
    std::vector<Op> out;
    for (const PaintCommand& c : list.commands) out.push_back(c.op);
    return out;
}

TEST(PaintList, ASmallTreeGivesItsCommandsInDrawingOrder) {
    Screen s;
    PaintList list;
    buildPaintList(s.root, {}, {}, list);
    const std::vector<Op> expected = {Op::Panel,     Op::PushClip, Op::Panel,    Op::PopClip,
                                      Op::PushLayer, Op::Panel,    Op::Panel,    Op::PopLayer, Op::Text};
    ASSERT_EQ(ops(list), expected);
    const auto& c = list.commands;

    // The card: fill, border and shadow in one panel; its bounds hold the shadow, which falls below it.
    const PaintPanel& card = c[0].panel();
    EXPECT_EQ(card.rect, (PaintRect{40, 40, 400, 200}));
    EXPECT_EQ(card.radius, 24);
    EXPECT_TRUE(card.filled);
    EXPECT_TRUE(card.shadow);
    EXPECT_TRUE(card.shadowCovered);
    EXPECT_EQ(card.borderWidth, 3);
    EXPECT_EQ(card.borderColor, (Color{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_LT(c[0].bounds.x, 40);
    EXPECT_GT(c[0].bounds.y + c[0].bounds.h - 240, 40 - c[0].bounds.y);

    // The scroll container clips its row in view; the row far below it is not in the list at all.
    EXPECT_EQ(c[1].clip().rect, (PaintRect{40, 300, 1000, 400}));
    EXPECT_EQ(c[1].clip().end, 3u);
    EXPECT_EQ(c[2].panel().rect, (PaintRect{40, 300, 1000, 100}));
    for (const auto& entry : list.elements) EXPECT_NE(entry.element, s.hidden);

    // The group goes on a layer at its alpha, over what its children touch; they draw at full strength.
    const PaintLayer& layer = c[4].layer();
    EXPECT_FLOAT_EQ(layer.alpha, 0.5f);
    EXPECT_EQ(layer.bounds, (PaintRect{40, 800, 300, 300}));
    EXPECT_EQ(layer.end, 7u);
    EXPECT_FLOAT_EQ(c[5].panel().alpha, 1);
    EXPECT_FLOAT_EQ(c[6].panel().alpha, 1);

    // The label's text in its box, with its style.
    const PaintText& text = c[8].text();
    EXPECT_EQ(text.text, "Bom dia");
    EXPECT_FLOAT_EQ(text.style.size, 48);
    EXPECT_EQ(text.color, (Color{0.1f, 0.1f, 0.1f, 1}));
    EXPECT_FLOAT_EQ(text.x, 40);
    EXPECT_FLOAT_EQ(text.y, 1200);
    EXPECT_FLOAT_EQ(text.alignY, 0.5f);
    EXPECT_FALSE(text.focused);

    // Each command names the element it comes from, by its place in drawing order.
    EXPECT_EQ(list.elements[c[0].element].element, s.card);
    EXPECT_EQ(list.elements[c[4].element].element, s.group);
    EXPECT_EQ(list.elements[c[8].element].element, s.label);
}

TEST(PaintList, OutputPixelsFollowTheScaleAndGroupsDrawStraightWithoutLayers) {
    Screen s;
    PaintList list;
    PaintSettings settings;
    settings.scale = 0.5f;
    settings.layerDepth = 0;
    buildPaintList(s.root, {}, settings, list);
    EXPECT_EQ(list.canvas, (PaintRect{0, 0, 540, 960}));
    EXPECT_EQ(list.commands[0].panel().rect, (PaintRect{20, 20, 200, 100}));
    EXPECT_EQ(list.commands[0].panel().radius, 12);
    EXPECT_FLOAT_EQ(list.commands.back().text().style.size, 24);
    // No layer: the squares draw at the group's alpha themselves.
    const std::vector<Op> expected = {Op::Panel, Op::PushClip, Op::Panel, Op::PopClip, Op::Panel, Op::Panel, Op::Text};
    ASSERT_EQ(ops(list), expected);
    EXPECT_FLOAT_EQ(list.commands[4].panel().alpha, 0.5f);
}

TEST(PaintList, TheFieldBeingEditedCarriesItsCaretAndSelectionWithinItsBox) {
    Screen s;
    Element& field = child(s.root, 40, 1400, 600, 100, {1, 1, 1, 1});
    field.setIsInput(true);
    field.setHasText(true);
    field.setTextOnly("Amém");
    layoutTree(s.root, estimateTextHeight());
    PaintOptions options;
    options.focused = &field;
    options.caret = 99;  // past the end: the caret stays at the end
    options.caretVisible = true;
    options.selectionFrom = 1;
    options.selectionTo = 99;
    PaintList list;
    buildPaintList(s.root, options, {}, list);
    const auto& c = list.commands;
    ASSERT_GE(c.size(), 3u);
    ASSERT_EQ(c[c.size() - 3].op, Op::PushClip);
    EXPECT_EQ(c[c.size() - 3].clip().rect, (PaintRect{40, 1400, 600, 100}));
    const PaintText& t = c[c.size() - 2].text();
    EXPECT_TRUE(t.focused);
    EXPECT_FALSE(t.style.rich);  // what a person types is never markup
    EXPECT_EQ(t.caret, field.text().size());
    EXPECT_TRUE(t.selected);
    EXPECT_EQ(t.selectionFrom, 1u);
    EXPECT_EQ(t.selectionTo, field.text().size());
    EXPECT_EQ(c.back().op, Op::PopClip);

    // Empty and not focused, a field shows its placeholder, dimmed.
    field.setText({});
    field.setPlaceholder("Escreva aqui");
    buildPaintList(s.root, {}, {}, list);
    const PaintText& p = list.commands[list.commands.size() - 2].text();
    EXPECT_EQ(p.text, "Escreva aqui");
    EXPECT_TRUE(p.placeholder);
    EXPECT_LT(p.color.a, field.textColor().a);
}

}  // namespace
}  // namespace quorane
