#pragma once
// The boxes of a list tab: one copy of the box template per entry, in a container, named with the decimal
// text of the entry's position; the search field that hides the boxes whose entry does not match; and the
// parts of a box, found by their names in the template.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorane {

struct Element;
class Reflect;
class Scenes;
namespace platform {
class Culture;
}

class BoxList {
public:
    Element* parentBoxes = nullptr;  // the container (its set-up name is the screen's own)
    Element* boxTemplate = nullptr;
    Element* Search = nullptr;
    Element* noResult = nullptr;  // "Nenhum resultado": a search that matches no entry

    // The container and template under the screen's names, the search field and "Nenhum resultado".
    void describe(Reflect& r, const char* container, const char* templ);

    // Empties the container. Until the frame ends the removed boxes may still sit in it; the list holds only
    // the boxes made since.
    void clear(Scenes& scenes);
    // Starts from an empty container, so that overlapping rebuilds never show an entry twice, and makes
    // `count` boxes, each filled by `fill`.
    void rebuild(Scenes& scenes, std::size_t count, const std::function<void(Element& box, std::size_t i)>& fill);
    // Times the container was emptied: what was asked for a box of an earlier time is no longer wanted.
    unsigned generation() const { return generation_; }

    // The box shown for entry i in the current rebuild, or nullptr (while a reload waits there is none).
    Element* boxOf(std::size_t i) const { return i < boxes_.size() ? boxes_[i] : nullptr; }
    std::size_t boxCount() const { return boxes_.size(); }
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
    std::vector<Element*> boxes_;
    unsigned generation_ = 0;
};

}  // namespace quorane
