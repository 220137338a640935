#pragma once
#include <functional>

#include "platform/ui.h"

namespace quorane {

// Measures the height of a text element's wrapped lines at a width. The default is a portable estimate;
// a backend with real fonts replaces it so that layout matches what is drawn.
using TextMeasurer = std::function<float(const Element&, float width)>;
TextMeasurer estimateTextHeight();

void layoutTree(Element& root, const TextMeasurer& measurer);
float measuredHeight(const Element& e, float width, const TextMeasurer& measurer);

}  // namespace quorane
