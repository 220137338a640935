// A long list's rows exist only in and near the view, and each sits where it would in a list that made every
// row: the same places, the same height and scroll extent, through scrolling, hidden entries and rows asked
// for by position.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/services.h"
#include "runtime/layout.h"
#include "runtime/player.h"
#include "runtime/row_list.h"
#include "test_behaviours.h"

namespace quorane {
namespace {

using namespace quorane::testing;

Element& child(Element& parent, float w, float h) {
    auto e = std::make_unique<Element>();
    e->setW(w);
    e->setH(h);
    return parent.add(std::move(e));
}

// A box as the list screens make them: a fixed size, holding a title and a text of automatic height.
void makeBox(Element& box) {
    Element& content = child(box, 0, 0);
    content.setStretchW(true);
    content.setStretchH(true);
    content.setLayout(Layout::Column);
    Element& title = child(content, 400, 60);
    title.setText("");
    Element& text = child(content, 400, 0);
    text.setAutoHeight(true);
    text.setStretchW(true);
    text.setText("");
}

void fillBox(Element& box, std::size_t i) {
    box.children[0]->children[0]->setText("Nota " + std::to_string(i));
    box.children[0]->children[1]->setText(i % 3 ? "Obrigado, Senhor." : "");
}

struct Case {
    const char* name;
    Layout layout;
    float boxW;
};

class RowListTest : public ::testing::TestWithParam<Case> {
protected:
    static constexpr std::size_t kEntries = 600;

    void SetUp() override {
        trace = &events;
        registerTestBehaviours(registry);
        library = std::make_unique<SceneLibrary>(std::vector<std::string>{QUORANE_TEST_DATA "/scenes"});
        player = std::make_unique<Player>(services, registry, *library);
        ASSERT_TRUE(player->launch("Alpha").ok());
        Element& root = *player->sceneRoot();
        templ = &child(root, GetParam().boxW, 380);
        templ->setStretchW(GetParam().boxW == 0);
        templ->setActive(false);
        makeBox(*templ);
        // The same list twice, side by side on the canvas's height: one with every row, one with rows by view.
        for (Element** list : {&full, &lazy}) {
            Element& scroller = child(root, 1080, 1390);
            scroller.setY(170);
            scroller.setScrollable(true);
            Element& c = child(scroller, 1080, 0);
            c.setStretchW(true);
            c.setFitContent(true);
            c.setLayout(GetParam().layout);
            c.setSpacing(24);
            c.setPadding(56);
            *list = &c;
        }
        for (std::size_t i = 0; i < kEntries; ++i) {
            Element& box = player->instantiate(*templ, *full, std::to_string(i));
            box.setActive(true);
            fillBox(box, i);
        }
        rows = &lazy->setRows(std::make_unique<RowList>(*player, *lazy, *templ));
        rows->setFill([this](Element& box, std::size_t i) {
            fillBox(box, i);
            ++fills;
        });
        rows->reset(kEntries);
    }

    void scrollTo(float y) {
        full->parent->setScrollY(y);
        lazy->parent->setScrollY(y);
    }
    void show(std::size_t i, bool shown) {
        full->children[i]->setActive(shown);
        rows->setShown(i, shown);
    }

    // Every row that exists sits where the full list puts its entry's box; every box of the full list near
    // the view has its row; the heights and scroll offsets agree; and few rows exist.
    void expectSame(const std::string& step) {
        player->frame(1.f / 60);
        EXPECT_FLOAT_EQ(full->rect.h, lazy->rect.h) << step;
        EXPECT_FLOAT_EQ(full->parent->scrollY(), lazy->parent->scrollY()) << step;
        const Rect view = lazy->parent->rect;
        for (auto& [entry, row] : rows->rows()) {
            const Element& box = *full->children[entry];
            EXPECT_EQ(row->name, std::to_string(entry)) << step;
            EXPECT_EQ(row->active(), box.active()) << step << ": " << entry;
            if (!box.active()) continue;
            EXPECT_FLOAT_EQ(row->rect.x, box.rect.x) << step << ": " << entry;
            EXPECT_FLOAT_EQ(row->rect.y, box.rect.y) << step << ": " << entry;
            EXPECT_FLOAT_EQ(row->rect.w, box.rect.w) << step << ": " << entry;
            EXPECT_FLOAT_EQ(row->rect.h, box.rect.h) << step << ": " << entry;
            const Element& title = *row->children[0]->children[0];
            EXPECT_EQ(title.text(), "Nota " + std::to_string(entry)) << step;
            // What a box holds is exact in view (out of it, the full list's insides catch up later).
            if (box.rect.y < view.y + view.h && view.y < box.rect.y + box.rect.h)
                EXPECT_FLOAT_EQ(title.rect.y, box.children[0]->children[0]->rect.y) << step << ": " << entry;
        }
        for (std::size_t i = 0; i < kEntries; ++i) {
            const Rect& r = full->children[i]->rect;
            const bool inView = full->children[i]->active() && r.y < view.y + view.h && view.y < r.y + r.h;
            if (inView) EXPECT_NE(rows->existing(i), nullptr) << step << ": entry " << i << " shows";
        }
        EXPECT_LE(rows->rows().size(), 40u) << step;
        std::size_t live = 0;
        for (auto& c : lazy->children) live += !c->destroyed;
        EXPECT_EQ(live, rows->rows().size()) << step;
    }

    void TearDown() override {
        player.reset();
        trace = nullptr;
    }

    Trace events;
    platform::Services services;
    BehaviourRegistry registry;
    std::unique_ptr<SceneLibrary> library;
    std::unique_ptr<Player> player;
    Element* templ = nullptr;
    Element* full = nullptr;
    Element* lazy = nullptr;
    RowList* rows = nullptr;
    int fills = 0;
};

TEST_P(RowListTest, RowsSitWhereEveryRowWould) {
    expectSame("opened");
    for (float y : {300.f, 5000.f, 5020.f, 23456.f, 1e9f, 0.f}) {
        scrollTo(y);
        expectSame("scrolled to " + std::to_string(y));
    }
    // A search: every third entry hidden, then some shown again, far down and at the top.
    for (std::size_t i = 0; i < kEntries; i += 3) show(i, false);
    expectSame("every third hidden");
    scrollTo(9000);
    expectSame("hidden, scrolled");
    show(300, true);
    show(0, true);
    expectSame("two shown again");
    for (std::size_t i = 0; i < kEntries; ++i) show(i, true);
    scrollTo(1e9f);
    expectSame("all shown at the end");
}

// Scrolling steadily recycles the rows that leave for those that come: the rows are filled once each time
// they come, never made anew.
TEST_P(RowListTest, ScrollingRecyclesRows) {
    scrollTo(2000);
    player->frame(1.f / 60);
    const std::size_t made = lazy->children.size();
    for (int step = 1; step <= 100; ++step) {
        scrollTo(2000 + float(step) * 90);
        player->frame(1.f / 60);
        EXPECT_LE(lazy->children.size(), made + 2) << step;
    }
    expectSame("after the scroll");
    EXPECT_GT(fills, int(made));
}

// A row asked for by position exists at once, is laid out where it lies, and stays while it is held.
TEST_P(RowListTest, RowAskedForByPosition) {
    player->frame(1.f / 60);
    Element* far = rows->row(550);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->name, "550");
    EXPECT_EQ(far->children[0]->children[0]->text(), "Nota 550");
    EXPECT_EQ(rows->row(kEntries), nullptr);
    player->frame(1.f / 60);
    EXPECT_EQ(rows->existing(550), far);
    EXPECT_FLOAT_EQ(far->rect.y, full->children[550]->rect.y);
    // Hidden, it stays where the next shown entry goes, inactive.
    show(550, false);
    player->frame(1.f / 60);
    EXPECT_FALSE(far->active());
    EXPECT_FLOAT_EQ(far->rect.y, full->children[551]->rect.y);
    // A reset lets every row go.
    rows->reset(3);
    player->frame(1.f / 60);
    EXPECT_EQ(rows->existing(550), nullptr);
    EXPECT_EQ(rows->rows().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RowListTest,
                         ::testing::Values(Case{"column", Layout::Column, 0}, Case{"grid", Layout::Grid, 472}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorane
