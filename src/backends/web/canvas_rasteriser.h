#pragma once
// Draws paint lists on the page's canvas (its 2D context): the list goes to the page as one JSON text,
// and the page draws it whole. Texts are laid out and measured by the page with the fonts it loaded, so
// the layout pass measures through the same code (`measurer`).
#include <map>
#include <string>

#include "platform/resources.h"
#include "runtime/layout.h"
#include "runtime/paint_list.h"

namespace quorane::backend {

class CanvasRasteriser {
public:
    explicit CanvasRasteriser(const platform::Resources& resources) : resources_(resources) {}

    // Output pixels per canvas pixel: the canvas's width over the reference canvas's.
    static float pageScale();
    // True when the page asks for the picture to be drawn again (a picture arrived, the canvas resized).
    static bool pageWantsDrawing();

    void draw(const PaintList& list);
    // Text heights in canvas pixels, as the page lays the texts out.
    TextMeasurer measurer() const;

    // The JSON the page draws (tests read it).
    std::string encode(const PaintList& list);

private:
    std::string picturePath(const std::string& name);

    const platform::Resources& resources_;
    std::map<std::string, std::string> paths_;  // sprite name -> file ("" when none)
};

}  // namespace quorane::backend
