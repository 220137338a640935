/*
 * Ties copies of a template in a container to entry positions, through a RowList made on first
 * need. A rebuild empties the list, installs the new fill and then sets the count; lookups,
 * refreshes and the search work on that same list and find nothing before it exists. In the other
 * direction, a control is traced up to the container's child that holds it, whose decimal name
 * gives the entry. The generation rises with each emptying, so a late answer can be matched with
 * the rebuild it was asked for.
 */
#include "records/box_list.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "core/search.h"
#include "runtime/row_list.h"
#include "runtime/scenes.h"

namespace quorane {

void BoxList::describe(Reflect& r, const char* container, const char* templ) {
    r.field(container, parentBoxes);
    r.field(templ, boxTemplate);
    r.field("Search", Search);
    r.field("noResult", noResult);
}

RowList* BoxList::rows(Scenes& scenes) {
    // Returns nullptr until both the container and the template are set, and tries again at the
    // next call.
    if (!rows_ && parentBoxes && boxTemplate) {
        scenes.clearChildren(*parentBoxes);  // whatever the set-up put there
        rows_ = &parentBoxes->setRows(std::make_unique<RowList>(scenes, *parentBoxes, *boxTemplate));
        // A handler given before the list existed reaches it here; onRelease covers the other
        // order.
        rows_->setRelease(release_);
    }
    return rows_;
}

void BoxList::clear(Scenes& scenes) {
    ++generation_;
    if (RowList* r = rows(scenes)) r->reset(0);
    if (noResult) noResult->setActive(false);
}

void BoxList::rebuild(Scenes& scenes, std::size_t count, Fill fill) {
    clear(scenes);
    RowList* r = rows(scenes);
    if (!r) return;
    // The fill goes in before the count, so the boxes that the count brings are filled by the new
    // function and not by the previous one.
    r->setFill(std::move(fill));
    r->reset(count);
}

void BoxList::onRelease(Release release) {
    release_ = std::move(release);
    if (rows_) rows_->setRelease(release_);
}

void BoxList::detach() {
    // The stored copy goes too, else a row list made later would be given the handler again.
    release_ = {};
    if (rows_) {
        rows_->setFill({});
        rows_->setRelease({});
    }
}

Element* BoxList::boxOf(std::size_t i) { return rows_ ? rows_->row(i) : nullptr; }

void BoxList::refresh(std::size_t i) {
    if (rows_) rows_->refresh(i);
}

std::size_t BoxList::boxCount() const { return rows_ ? rows_->size() : 0; }

Element* BoxList::boxAround(Element* control) const {
    Element* box = control;
    while (box && box->parent && box->parent != parentBoxes) box = box->parent;
    return box && box->parent == parentBoxes ? box : nullptr;
}

std::optional<std::size_t> BoxList::entryOf(Element* control, std::size_t count) const {
    Element* box = boxAround(control);
    if (!box) return std::nullopt;
    auto index = entryIndex(box->name);
    // With a count of 7, a box named "7" gives nothing, so the result can index the caller's list
    // directly.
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
    if (!rows_) return;
    bool any = false;
    const std::size_t boxes = rows_->size();
    // With 5 boxes and a count of 3, fields is asked for 0 to 2 at most; boxes 3 and 4 are hidden
    // by a search text and shown without one.
    const std::size_t n = std::min(count, boxes);
    for (std::size_t i = 0; i < boxes; ++i) {
        bool match = query.empty();
        if (!match && i < n)
            for (const std::string& field : fields(i))
                if (query.matches(field)) {
                    match = true;
                    break;
                }
        rows_->setShown(i, match);
        any = any || match;
    }
    // A list with no boxes stays without the notice, whatever the search text.
    if (noResult) noResult->setActive(!query.empty() && !any && boxes > 0);
}

void BoxList::clearSearch() {
    if (Search) Search->setText("");
}

Element* BoxList::part(Element* box, const std::string& name) { return box ? box->find(name) : nullptr; }

std::optional<std::size_t> BoxList::entryIndex(const std::string& name) {
    std::size_t v = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    // from_chars stops at the first character that is no digit, so the end check is what refuses
    // "12a".
    if (name.empty() || ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return v;
}

}  // namespace quorane
