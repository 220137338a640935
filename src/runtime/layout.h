#pragma once
#include <functional>

#include "runtime/ui.h"

namespace quorane {

// Measures the height of a text element's wrapped lines at a width. The default is a portable estimate;
// a backend with real fonts replaces it so that layout matches what is drawn.
using TextMeasurer = std::function<float(const Element&, float width)>;
TextMeasurer estimateTextHeight();

// Lays the tree out into canvas rectangles. Only the subtrees marked since the last pass (an element's own
// geometry settings, its children, a shown or hidden child, an automatic text height) are measured and
// placed again; a subtree that merely moves is shifted whole. What ends up elsewhere is marked for
// drawing.
void layoutTree(Element& root, const TextMeasurer& measurer);
// Makes the next pass lay out every element anew (the text measurer changed).
void invalidateLayout(Element& root);

}  // namespace quorane
