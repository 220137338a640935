#pragma once
// Draws paint lists on the page's canvas (its 2D context), which keeps its picture between drawings: the
// areas to draw again and the list's commands that touch them go to the page as one JSON text, and the page
// draws them clipped to those areas. Texts are laid out and measured by the page with the fonts it loaded,
// so the layout pass measures through the same code (`measurer`).
#include <map>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "runtime/layout.h"
#include "runtime/paint_list.h"

namespace quorane::backend {

class CanvasRasteriser {
public:
    explicit CanvasRasteriser(const platform::Resources& resources) : resources_(resources) {}

    // Output pixels per canvas pixel: the canvas's width over the reference canvas's.
    static float pageScale();
    // True when the page asks for the whole picture to be drawn again (a picture arrived, the canvas
    // resized); asking clears the request.
    static bool pageWantsDrawing();
    // True when the page's tests ask each drawing of changed areas to be checked against a whole one.
    static bool pageChecksDrawing();

    // The browser's software rasteriser smooths the curved edge of a shape, and blurs a soft shadow, a
    // little differently where a clip cuts through it: an area that cuts a panel's shadow takes the shadow
    // whole, and one that cuts a rounded corner takes the corner's square (the areas are merged again
    // after). The corners of discs larger than a sixteenth of the canvas (the glows and halos behind a
    // screen) stay cut: their edges may come out a few levels off.
    static void takeEdgesWhole(const PaintList& list, std::vector<PaintRect>& areas);

    // Draws the areas (output pixels) again: each starts white and takes the commands that touch it.
    void draw(const PaintList& list, const std::vector<PaintRect>& areas);
    // Draws the whole list aside and has the page compare it with the canvas (see pageChecksDrawing).
    void check(const PaintList& list);
    // Text heights in canvas pixels, as the page lays the texts out.
    TextMeasurer measurer() const;

    // The JSON the page draws: the areas, and the commands that touch them (a clip or layer away from
    // every area is left out with all it holds).
    std::string encode(const PaintList& list, const std::vector<PaintRect>& areas);

private:
    std::string picturePath(const std::string& name);

    const platform::Resources& resources_;
    std::map<std::string, std::string> paths_;  // sprite name -> file ("" when none)
};

}  // namespace quorane::backend
