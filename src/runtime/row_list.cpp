/*
 * Keeps a small set of live row elements for a long list, whose entries are otherwise just a shown
 * flag each. The layout pass calls showRanks(), which works out the wanted entries, reuses rows
 * that are no longer wanted and makes new ones when those run out; row() makes one on demand and
 * notes it in held_. rows_ stays sorted by entry because the lookups are binary searches, and the
 * container's children are sorted to match. setShown() marks order_ stale, and it is rebuilt when
 * a rank is next needed.
 */
#include "runtime/row_list.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "runtime/animator.h"
#include "runtime/scenes.h"
#include "runtime/ui.h"

namespace quorane {
namespace {

// Sets a row and what it holds back to the template's looks; false when their shapes differ (the row
// cannot be recycled).
bool resetTo(Element& row, const Element& templ) {
    // Shapes are compared level by level during the walk, so a mismatch further down returns false
    // with the upper levels already set back.
    if (row.children.size() != templ.children.size()) return false;
    Element::forEachProperty([&](const PropertyInfo&, auto get, auto set) { set(row, get(templ)); });
    if (row.animator) row.animator->snap();
    for (std::size_t i = 0; i < row.children.size(); ++i)
        if (!resetTo(*row.children[i], *templ.children[i])) return false;
    return true;
}

// The whole name must be digits: "12" gives 12, while "12a", "-1", an empty name or a number too
// large gives the maximum, which sorts last.
std::size_t entryOfName(const std::string& name) {
    std::size_t v = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    return ec == std::errc() && end == name.data() + name.size() ? v : std::numeric_limits<std::size_t>::max();
}

}  // namespace

RowList::RowList(Scenes& scenes, Element& container, Element& templ)
    : scenes_(scenes), container_(container), templ_(templ) {}

void RowList::reset(std::size_t count) {
    for (auto& [entry, row] : rows_) drop(*row, entry);
    rows_.clear();
    held_.clear();
    shown_.assign(count, 1);
    hidden_ = 0;
    order_.clear();
    // With nothing hidden, entry and rank are the same number, so an empty order_ is valid.
    orderValid_ = true;
    container_.mark(Change::Layout);
}

void RowList::setShown(std::size_t entry, bool shown) {
    // Leaving when nothing changes keeps hidden_ equal to the number of zero flags, which
    // shownCount() subtracts.
    if (entry >= shown_.size() || bool(shown_[entry]) == shown) return;
    shown_[entry] = shown;
    if (shown) --hidden_;
    else ++hidden_;
    orderValid_ = false;
    if (Element* row = existing(entry)) row->setActive(shown);
    container_.mark(Change::Layout);
}

std::size_t RowList::shownCount() { return shown_.size() - hidden_; }

void RowList::makeOrder() {
    if (orderValid_) return;
    orderValid_ = true;
    order_.clear();
    if (hidden_ == 0) return;
    order_.reserve(shown_.size() - hidden_);
    for (std::size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i]) order_.push_back(std::uint32_t(i));
}

std::size_t RowList::rankOf(std::size_t entry) {
    if (hidden_ == 0) return entry;
    makeOrder();
    // With entries 1 and 3 of five hidden, order_ is 0, 2, 4: entry 2 has rank 1, and hidden entry
    // 3 gets rank 2, the place of entry 4.
    return std::size_t(std::lower_bound(order_.begin(), order_.end(), entry) - order_.begin());
}

Element* RowList::existing(std::size_t entry) const {
    auto it = std::lower_bound(rows_.begin(), rows_.end(), entry,
                               [](const std::pair<std::size_t, Element*>& r, std::size_t e) { return r.first < e; });
    return it != rows_.end() && it->first == entry ? it->second : nullptr;
}

Element* RowList::row(std::size_t entry) {
    if (entry >= shown_.size()) return nullptr;
    // Asking again moves the entry to the back without a duplicate, so the one dropped below is
    // the one not asked for longest.
    if (auto at = std::find(held_.begin(), held_.end(), entry); at != held_.end()) held_.erase(at);
    held_.push_back(entry);
    if (held_.size() > kHeld) held_.pop_front();  // its row goes once it is out of view
    if (Element* row = existing(entry)) return row;
    Element& made = make(entry);
    // Searched after make(), which runs the fill callback; an iterator taken earlier would be
    // stale if that callback changed rows_.
    auto at = std::lower_bound(rows_.begin(), rows_.end(), entry,
                               [](const std::pair<std::size_t, Element*>& r, std::size_t e) { return r.first < e; });
    rows_.insert(at, {entry, &made});
    sortChildren();
    return &made;
}

void RowList::refresh(std::size_t entry) {
    Element* row = existing(entry);
    if (!row) return;
    if (resetTo(*row, templ_)) {
        row->setActive(shown(entry));
        fill(*row, entry);
    }
}

void RowList::showRanks(std::size_t first, std::size_t end) {
    makeOrder();
    end = std::min(end, shownCount());
    std::vector<std::size_t> wanted;
    wanted.reserve((end > first ? end - first : 0) + held_.size());
    // Ranks become entries here: with 1 and 3 hidden, ranks 1 and 2 want entries 2 and 4.
    for (std::size_t k = first; k < end; ++k) wanted.push_back(hidden_ == 0 ? k : order_[k]);
    for (std::size_t h : held_)
        if (h < shown_.size()) wanted.push_back(h);
    // Held entries may repeat those in view. Sorting serves unique(), the binary search and the
    // merge below.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    std::vector<std::pair<std::size_t, Element*>> kept, spare;
    kept.reserve(wanted.size());
    for (auto& r : rows_)
        (std::binary_search(wanted.begin(), wanted.end(), r.first) ? kept : spare).push_back(r);
    if (spare.empty() && kept.size() == wanted.size()) return;  // the rows are those wanted already

    std::vector<std::pair<std::size_t, Element*>> made;
    std::size_t k = 0;
    // wanted and kept both ascend, so k moves forward only. Kept rows are neither reset nor filled
    // again.
    for (std::size_t entry : wanted) {
        while (k < kept.size() && kept[k].first < entry) ++k;
        if (k < kept.size() && kept[k].first == entry) continue;
        Element* row = nullptr;
        while (!row && !spare.empty()) {
            auto [from, old] = spare.back();
            spare.pop_back();
            // Released under its old entry before its looks are reset. A row of another shape is
            // destroyed and the next spare is tried.
            if (release_) release_(*old, from);
            if (resetTo(*old, templ_)) {
                // sortChildren() reads the entry from the name, so a recycled row must be renamed.
                old->name = std::to_string(entry);
                old->setActive(shown(entry));
                fill(*old, entry);
                row = old;
            } else {
                scenes_.destroy(*old);
            }
        }
        made.push_back({entry, row ? row : &make(entry)});
    }
    // Going from entries 0-4 to 3-5 with none held, entry 5 takes the row of entry 2, and the rows
    // of 0 and 1 are dropped here.
    for (auto& [entry, row] : spare) drop(*row, entry);
    kept.insert(kept.end(), made.begin(), made.end());
    std::sort(kept.begin(), kept.end());
    rows_ = std::move(kept);
    sortChildren();
}

Element& RowList::make(std::size_t entry) {
    Element& row = scenes_.instantiate(templ_, container_, std::to_string(entry));
    row.setActive(shown(entry));
    fill(row, entry);
    return row;
}

void RowList::drop(Element& row, std::size_t entry) {
    if (release_) release_(row, entry);
    scenes_.destroy(row);
}

void RowList::fill(Element& row, std::size_t entry) {
    if (fill_) fill_(row, entry);
}

// The rows in the order of their entries, so that they are drawn in the list's order (a row's shadow
// under the next one); those about to go last.
void RowList::sortChildren() {
    // Compares numbers, since as text "10" would come before "9".
    auto key = [](const std::unique_ptr<Element>& e) {
        return e->destroyed ? std::numeric_limits<std::size_t>::max() : entryOfName(e->name);
    };
    std::stable_sort(container_.children.begin(), container_.children.end(),
                     [&](const std::unique_ptr<Element>& a, const std::unique_ptr<Element>& b) { return key(a) < key(b); });
}

}  // namespace quorane
