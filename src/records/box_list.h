#pragma once
// The boxes of a list tab: a copy of the box template for each entry in and near the view, in a container,
// named with the decimal text of the entry's position (runtime/row_list.h); the search field that hides the
// boxes whose entry does not match; and the parts of a box, found by their names in the template.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorane {

struct Element;
class Reflect;
class RowList;
class Scenes;
namespace platform {
class Culture;
}

class BoxList {
public:
    using Fill = std::function<void(Element& box, std::size_t i)>;
    using Release = std::function<void(Element& box, std::size_t i)>;

    Element* parentBoxes = nullptr;  // the container (its set-up name is the screen's own)
    Element* boxTemplate = nullptr;
    Element* Search = nullptr;
    Element* noResult = nullptr;  // "Nenhum resultado": a search that matches no entry

    // The container and template under the screen's names, the search field and "Nenhum resultado".
    void describe(Reflect& r, const char* container, const char* templ);

    // Empties the container. Until the frame ends the removed boxes may still sit in it; the list holds only
    // the boxes made since.
    void clear(Scenes& scenes);
    // Starts from an empty container, so that overlapping rebuilds never show an entry twice, and holds
    // `count` entries. Their boxes are made as they come near the view, each filled by `fill` (a box may
    // be one that showed another entry, set back to the template first), and go or are recycled as they
    // leave it; the container is as tall as every box would make it.
    void rebuild(Scenes& scenes, std::size_t count, Fill fill);
    // What the screen does when a box stops showing its entry (it goes, or shows another).
    void onRelease(Release release);
    // The screen is going: nothing it gave is called any more.
    void detach();
    // Times the container was emptied: what was asked for a box of an earlier time is no longer wanted.
    unsigned generation() const { return generation_; }

    // The box of entry i in the current rebuild, made at once wherever it lies, or nullptr (while a reload
    // waits there is none).
    Element* boxOf(std::size_t i);
    // Fills entry i's box again when it exists (the entry changed); the others show it when they come.
    void refresh(std::size_t i);
    // The entries the boxes stand for.
    std::size_t boxCount() const;
    // The box that holds a control (the control itself when it is a box), or nullptr.
    Element* boxAround(Element* control) const;
    // The index of the entry whose box holds a control, when it is below `count`.
    std::optional<std::size_t> entryOf(Element* control, std::size_t count) const;
    // Whether an element lies in the container.
    bool holds(const Element* e) const;

    // The search: shows the boxes whose entries match the text of `Search` (case and accents aside), every
    // box when it is empty; "Nenhum resultado" when nothing matches. `fields` gives the searched texts of
    // entry i (a match in any one is enough); while fewer entries than boxes are held, only those are tried.
    void filter(const platform::Culture& culture, std::size_t count,
                const std::function<std::vector<std::string>(std::size_t i)>& fields);
    void clearSearch();

    // The part of a box with this name, or nullptr.
    static Element* part(Element* box, const std::string& name);
    // The decimal name of a box parsed back into its index; nullopt for any other name.
    static std::optional<std::size_t> entryIndex(const std::string& name);

private:
    // The container's rows, made the first time.
    RowList* rows(Scenes& scenes);

    RowList* rows_ = nullptr;
    Release release_;
    unsigned generation_ = 0;
};

}  // namespace quorane
