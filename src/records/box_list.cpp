#include "records/box_list.h"

#include <algorithm>
#include <charconv>

#include "core/search.h"
#include "runtime/scenes.h"

namespace quorane {

void BoxList::describe(Reflect& r, const char* container, const char* templ) {
    r.field(container, parentBoxes);
    r.field(templ, boxTemplate);
    r.field("Search", Search);
    r.field("noResult", noResult);
}

void BoxList::clear(Scenes& scenes) {
    ++generation_;
    boxes_.clear();
    if (parentBoxes) scenes.clearChildren(*parentBoxes);
    if (noResult) noResult->setActive(false);
}

void BoxList::rebuild(Scenes& scenes, std::size_t count, const std::function<void(Element& box, std::size_t i)>& fill) {
    clear(scenes);
    if (!parentBoxes || !boxTemplate) return;
    boxes_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Element& box = scenes.instantiate(*boxTemplate, *parentBoxes, std::to_string(i));
        box.setActive(true);
        boxes_.push_back(&box);
        fill(box, i);
    }
}

Element* BoxList::boxAround(Element* control) const {
    Element* box = control;
    while (box && box->parent && box->parent != parentBoxes) box = box->parent;
    return box && box->parent == parentBoxes ? box : nullptr;
}

std::optional<std::size_t> BoxList::entryOf(Element* control, std::size_t count) const {
    Element* box = boxAround(control);
    if (!box) return std::nullopt;
    auto index = entryIndex(box->name);
    if (!index || *index >= count) return std::nullopt;
    return index;
}

bool BoxList::holds(const Element* e) const {
    for (; e; e = e->parent)
        if (e == parentBoxes) return true;
    return false;
}

void BoxList::filter(const platform::Culture& culture, std::size_t count,
                     const std::function<std::vector<std::string>(std::size_t i)>& fields) {
    const SearchQuery query(culture, Search ? Search->text() : std::string());
    bool any = false;
    const std::size_t n = std::min(count, boxes_.size());
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        bool match = query.empty();
        if (!match && i < n)
            for (const std::string& field : fields(i))
                if (query.matches(field)) {
                    match = true;
                    break;
                }
        boxes_[i]->setActive(match);
        any = any || match;
    }
    if (noResult) noResult->setActive(!query.empty() && !any && !boxes_.empty());
}

void BoxList::clearSearch() {
    if (Search) Search->setText("");
}

Element* BoxList::part(Element* box, const std::string& name) { return box ? box->find(name) : nullptr; }

std::optional<std::size_t> BoxList::entryIndex(const std::string& name) {
    std::size_t v = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    if (name.empty() || ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return v;
}

}  // namespace quorane
