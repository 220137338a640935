#pragma once
// The rows of a long list. The list's entries stay data; only the rows in and near the view exist as
// elements: copies of a template, each named with the decimal text of its entry's position, made or
// recycled by the layout pass as the list scrolls, and laid out where they would lie if every row existed
// (the container's height and the scroll extent are those of the whole list). Every row has the
// template's size. The container arranges them in a column or a grid (its `layout`, `spacing` and
// `padding`), and holds nothing else.
//
// An entry may be hidden (a search): it takes no room, and its row, when it exists, is inactive and laid
// out where the next shown one goes. A row asked for by position (`row(i)`) is made at once wherever it
// lies, and kept for a while even out of view, so that code and scripts can reach entry i's row.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace quorane {

struct Element;
class Scenes;

class RowList {
public:
    // Fills a row for an entry (a new row, or one recycled from another entry and set back to the
    // template's looks first).
    using Fill = std::function<void(Element& row, std::size_t entry)>;
    // A row stops showing an entry: it is recycled for another or goes.
    using Release = std::function<void(Element& row, std::size_t entry)>;

    // How far beyond the view, in canvas pixels, rows are kept: half a view at least.
    static constexpr float kNearView = 400;
    // Rows asked for by position kept beyond those near the view.
    static constexpr std::size_t kHeld = 16;

    RowList(Scenes& scenes, Element& container, Element& templ);
    RowList(const RowList&) = delete;
    RowList& operator=(const RowList&) = delete;

    void setFill(Fill fill) { fill_ = std::move(fill); }
    void setRelease(Release release) { release_ = std::move(release); }

    // Every row goes; the list holds `count` entries, all shown.
    void reset(std::size_t count);
    std::size_t size() const { return shown_.size(); }
    bool shown(std::size_t entry) const { return entry < shown_.size() && shown_[entry]; }
    // Shows or hides an entry (its row follows at once, when it exists).
    void setShown(std::size_t entry, bool shown);
    std::size_t shownCount();

    // Entry i's row, made at once when it does not exist (nullptr past the end).
    Element* row(std::size_t entry);
    // Entry i's row when it exists, else nullptr.
    Element* existing(std::size_t entry) const;
    // Fills entry i's row again, when it exists (its entry changed).
    void refresh(std::size_t entry);
    // The rows that exist, by entry.
    const std::vector<std::pair<std::size_t, Element*>>& rows() const { return rows_; }

    // The layout pass: makes the rows of the shown entries of ranks [first, end) exist, with those asked
    // for by position; the others go or are recycled for the new ones.
    void showRanks(std::size_t first, std::size_t end);
    // How many shown entries come before an entry: where its row is placed.
    std::size_t rankOf(std::size_t entry);
    Element& templ() const { return templ_; }

private:
    void makeOrder();
    Element& make(std::size_t entry);
    void drop(Element& row, std::size_t entry);
    void fill(Element& row, std::size_t entry);
    void sortChildren();

    Scenes& scenes_;
    Element& container_;
    Element& templ_;
    Fill fill_;
    Release release_;
    std::vector<std::uint8_t> shown_;
    std::size_t hidden_ = 0;
    // The shown entries in order, made when asked for after a change (empty while every entry shows).
    std::vector<std::uint32_t> order_;
    bool orderValid_ = true;
    std::vector<std::pair<std::size_t, Element*>> rows_;  // by entry
    std::deque<std::size_t> held_;                        // asked for by position, the latest last
};

}  // namespace quorane
