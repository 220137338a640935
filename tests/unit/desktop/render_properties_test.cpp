// Every property of the element table, written in turn on a few elements that show it: every pixel that
// changes lies in the areas the marks give, the layout is the one a layout from scratch gives, and a copy
// of the subtree holds the new value. A property left out of the marks changes pixels outside the areas or
// leaves a stale layout behind; one left out of the copy differs in the copy.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "backends/desktop/renderer.h"
#include "platform/touch.h"
#include "runtime/layout.h"

namespace quorane::backend {
namespace {

// Properties nothing draws or lays out: they bind controls, tag elements or name a depth.
const std::set<std::string> kNeitherDrawnNorPlaced = {"interactable", "isButton",  "blocksTouches", "tags",
                                                      "onTap",        "onChange",  "onEndEdit",     "characterLimit",
                                                      "scaleZ",       "isBack"};

// A value unlike `v`, that shows when the property shows at all.
template <typename T>
T another(const T& v) {
    if constexpr (std::is_same_v<T, bool>) return !v;
    else if constexpr (std::is_same_v<T, float>) return v == 0 ? 40.f : v * 0.5f;
    else if constexpr (std::is_same_v<T, int>) return v + 3;
    else if constexpr (std::is_same_v<T, Color>) return v == Color{0.2f, 0.6f, 0.3f, 1} ? Color{0.9f, 0.1f, 0.4f, 1} : Color{0.2f, 0.6f, 0.3f, 1};
    else if constexpr (std::is_same_v<T, std::string>) return v == "serif" ? std::string("sans") : std::string("serif");
    else if constexpr (std::is_enum_v<T>) return T(int(v) + 1);
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) return {"Marca"};
    else if constexpr (std::is_same_v<T, Binding>) return Binding{"Outra", "", {}, false};
    else if constexpr (std::is_same_v<T, platform::PictureHandle>) {
        auto p = std::make_shared<platform::Picture>();
        p->width = 4;
        p->height = 1;
        p->pixels.assign(4, platform::Rgba{200, 40, 40, 255});
        return p;
    } else {
        static_assert(sizeof(T) == 0, "a property type without another value");
    }
}

Element& add(Element& parent, float x, float y, float w, float h) {
    auto e = std::make_unique<Element>();
    e->setX(x);
    e->setY(y);
    e->setW(w);
    e->setH(h);
    return parent.add(std::move(e));
}

class RenderPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto a = OffscreenCanvas::create();
        auto b = OffscreenCanvas::create();
        ASSERT_TRUE(a.ok() && b.ok());
        partial = std::move(*a);
        whole = std::move(*b);
        root.setColor({0.95f, 0.93f, 0.9f, 1});
        // A panel with a soft shadow, holding a column of a filled bar, a text of automatic height and a
        // bordered panel.
        Element& card = add(root, 40, 40, 600, 700);
        card.setColor({1, 1, 1, 1});
        card.setShadow(true);
        card.setLayout(Layout::Column);
        card.setPadding(10);
        shown.push_back(&card);
        Element& bar = add(card, 0, 0, 500, 60);
        bar.setIsProgress(true);
        bar.setValue(0.3f);
        bar.setColor({0.8f, 0.8f, 0.85f, 1});
        bar.setBarColor({0.2f, 0.3f, 0.7f, 1});
        shown.push_back(&bar);
        Element& text = add(card, 0, 0, 500, 0);
        text.setAutoHeight(true);
        text.setText("Senhor, obrigado por este dia e por esta noite");
        text.setTextColor({0.2f, 0.2f, 0.3f, 1});
        shown.push_back(&text);
        Element& framed = add(card, 0, 0, 300, 200);
        framed.setColor({0.9f, 0.5f, 0.2f, 1});
        framed.setBorderColor({0.1f, 0.1f, 0.1f, 1});
        framed.setBorderWidth(4);
        framed.setHasFill(true);
        framed.setFillMethod(FillMethod::Horizontal);
        framed.setFill(0.5f);
        shown.push_back(&framed);
        Element& inset = add(framed, 0, 0, 0, 0);  // fills its panel within the margins
        inset.setStretchW(true);
        inset.setStretchH(true);
        inset.setMarginL(20);
        inset.setMarginT(20);
        inset.setColor({0.3f, 0.6f, 0.3f, 1});
        shown.push_back(&inset);
        // A photo kept in its proportions, a field showing its placeholder, and a scrolled list.
        Element& photo = add(root, 700, 40, 300, 300);
        photo.setPicture(another(platform::PictureHandle{}));
        photo.setColor({1, 1, 1, 1});
        photo.setPreserveAspect(false);
        shown.push_back(&photo);
        Element& field = add(root, 700, 400, 340, 120);
        field.setIsInput(true);
        field.setText("");
        field.setPlaceholder("Escreva aqui");
        field.setColor({1, 1, 1, 1});
        shown.push_back(&field);
        Element& list = add(root, 40, 800, 1000, 600);
        list.setScrollable(true);
        list.setLayout(Layout::Column);
        list.setSpacing(10);
        shown.push_back(&list);
        for (int i = 0; i < 12; ++i) {
            Element& row = add(list, 20, 0, 900, 120);
            row.setColor({0.85f, 0.88f, 0.95f, 1});
            row.setRadius(20);
            add(row, 20, 20, 400, 80).setText("Nota " + std::to_string(i));
        }
        shown.push_back(list.child(1));
    }

    void layout() { layoutTree(root, estimateTextHeight()); }

    // Draws the whole tree, and counts the pixels that changed since the last whole drawing and lie
    // outside the areas the marks gave.
    int missed(const std::vector<SDL_Rect>& areas) {
        whole->draw(root);
        SDL_Surface* w = whole->surface();
        int n = 0;
        for (int y = 0; y < w->h; ++y) {
            const auto* now = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(w->pixels) + y * w->pitch);
            const Uint32* was = last.data() + std::size_t(y) * std::size_t(w->w);
            for (int x = 0; x < w->w; ++x) {
                if (now[x] == was[x]) continue;
                const SDL_Point p{x, y};
                if (std::none_of(areas.begin(), areas.end(), [&](const SDL_Rect& r) { return SDL_PointInRect(&p, &r); }))
                    ++n;
            }
        }
        keep();
        return n;
    }
    void keep() {
        SDL_Surface* w = whole->surface();
        last.resize(std::size_t(w->w) * std::size_t(w->h));
        for (int y = 0; y < w->h; ++y)
            std::memcpy(last.data() + std::size_t(y) * std::size_t(w->w),
                        static_cast<const Uint8*>(w->pixels) + y * w->pitch, std::size_t(w->w) * 4);
    }

    // The rectangles of every element, in document order.
    static void rects(const Element& e, std::vector<Rect>& out) {
        out.push_back(e.rect);
        for (const auto& c : e.children) rects(*c, out);
    }

    // Every element that shows and whose parent shows in view has the rectangle the same tree laid out from
    // scratch gives it (out of view, what an element holds may catch up later).
    static void expectSameLayout(const Element& a, const Element& b, Rect view) {
        EXPECT_FLOAT_EQ(a.rect.x, b.rect.x) << "laid out again: " << b.path();
        EXPECT_FLOAT_EQ(a.rect.y, b.rect.y) << "laid out again: " << b.path();
        EXPECT_FLOAT_EQ(a.rect.w, b.rect.w) << "laid out again: " << b.path();
        EXPECT_FLOAT_EQ(a.rect.h, b.rect.h) << "laid out again: " << b.path();
        const Rect& x = b.extent;
        if (!b.active() || !(x.x < view.x + view.w && view.x < x.x + x.w && x.y < view.y + view.h && view.y < x.y + x.h))
            return;
        if (b.scrollable()) {
            const float x0 = std::max(view.x, b.rect.x), y0 = std::max(view.y, b.rect.y);
            view = {x0, y0, std::min(view.x + view.w, b.rect.x + b.rect.w) - x0,
                    std::min(view.y + view.h, b.rect.y + b.rect.h) - y0};
        }
        ASSERT_EQ(a.children.size(), b.children.size());
        for (std::size_t i = 0; i < a.children.size(); ++i) expectSameLayout(*a.children[i], *b.children[i], view);
    }

    Element root;
    std::vector<Element*> shown;
    std::vector<Uint32> last;  // the last whole drawing
    std::unique_ptr<OffscreenCanvas> partial, whole;
};

TEST_F(RenderPropertiesTest, EveryPropertyIsDrawnLaidOutAndCopiedAfterItsChange) {
    Renderer& marks = partial->renderer();
    layout();
    marks.changedAreas(root);
    whole->draw(root);
    keep();
    const std::vector<Uint32> still = last;
    std::vector<Rect> placed;
    rects(root, placed);

    Element::forEachProperty([&](const PropertyInfo& p, auto get, auto set) {
        SCOPED_TRACE(p.name);
        using T = std::decay_t<decltype(get(root))>;
        std::vector<T> was;
        for (Element* e : shown) {
            was.push_back(get(*e));
            set(*e, another(get(*e)));
        }
        layout();
        EXPECT_EQ(missed(marks.changedAreas(root)), 0) << "pixels changed outside the areas drawn again";
        // The layout of a copy laid out from scratch, which also holds the new values.
        const auto copy = root.cloneTree();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            std::vector<std::size_t> path;
            for (const Element* e = shown[i]; e->parent; e = e->parent) {
                const auto& kids = e->parent->children;
                path.insert(path.begin(), std::size_t(std::find_if(kids.begin(), kids.end(), [&](const auto& k) {
                                                          return k.get() == e;
                                                      }) - kids.begin()));
            }
            const Element* twin = copy.get();
            for (std::size_t k : path) twin = twin->child(k);
            EXPECT_TRUE(get(*twin) == get(*shown[i])) << "copied, on element " << i;
        }
        layoutTree(*copy, estimateTextHeight());
        expectSameLayout(root, *copy, {0, 0, kCanvasWidth, kCanvasHeight});
        std::vector<Rect> now;
        rects(*copy, now);
        bool moved = false;
        for (std::size_t i = 0; i < now.size(); ++i) moved = moved || std::memcmp(&now[i], &placed[i], sizeof(Rect)) != 0;
        // Each property shows on one of the elements, unless nothing reads it.
        const bool drawn = last != still;
        if (!kNeitherDrawnNorPlaced.count(p.name)) {
            EXPECT_TRUE(drawn || moved) << "shows on none of the elements";
        }
        for (std::size_t i = 0; i < shown.size(); ++i) set(*shown[i], was[i]);
        layout();
        EXPECT_EQ(missed(marks.changedAreas(root)), 0) << "pixels changed back outside the areas drawn again";
    });
}

}  // namespace
}  // namespace quorane::backend
