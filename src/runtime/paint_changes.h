#pragma once
// What changed between two paint lists of the same canvas: the output pixels whose picture may differ, as a
// few rectangles, for a backend that keeps its last picture and draws again only there.
//
// Each element's commands in the new list are compared with those it had in the old one (what they draw,
// not where they stand in the list). An element whose commands differ, that came or went, that now lies in
// another clip or group, or that is drawn after an element it was drawn before, adds what its commands
// covered before and what they cover now. A clip or a group that changed adds all it holds. The areas are
// then merged into a few: overlapping or nearby ones become one, the pair that wastes the least is joined
// while there are too many, and past three quarters of the canvas the whole canvas is the answer.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "runtime/paint_list.h"

namespace quorane {

class PaintChanges {
public:
    // The changed areas (empty when both lists draw the same), within `now.canvas`, at most `limit`.
    const std::vector<PaintRect>& between(const PaintList& before, const PaintList& now, std::size_t limit = 24);

    // Merges areas as described above, in place.
    static void merge(std::vector<PaintRect>& areas, const PaintRect& canvas, std::size_t limit);

private:
    // One list's commands grouped by element, and the clip or group each element lies in.
    struct Index {
        std::vector<std::uint32_t> offsets;     // element k's commands: order[offsets[k] .. offsets[k + 1])
        std::vector<std::uint32_t> order;       // command indexes
        std::vector<const Element*> container;  // the element whose clip or layer is open around it
        void build(const PaintList& list);
    };
    bool sameCommands(const PaintList& before, std::uint32_t oldElement, const PaintList& now,
                      std::uint32_t newElement) const;
    PaintRect boundsOf(const PaintList& list, const Index& index, std::uint32_t element) const;

    Index before_, now_;
    std::unordered_map<const Element*, std::uint32_t> places_;
    std::vector<bool> matched_;
    std::vector<PaintRect> areas_;
};

}  // namespace quorane
