#pragma once
// JSON that comes from outside the app (a file, a backup, the standard input), parsed within bounds: a text
// over the size bound or nested deeper than the depth bound is refused before it is parsed, so that a small
// file cannot make the parser build a value out of proportion to what it says.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace quorane::platform {

struct JsonBounds {
    std::size_t maxBytes = 16u * 1024u * 1024u;
    int maxDepth = 64;  // arrays and objects inside one another
};

// The JSON value of `text`; the error says which bound it passes, or that it is not JSON.
Result<nlohmann::json> parseBoundedJson(std::string_view text, const JsonBounds& bounds = {});

// The text of `value`, indented by `indent` spaces a level (-1: on one line), with anything in its strings
// that is not UTF-8 replaced by U+FFFD. Written here once, so that the units that write JSON do not each make
// the writer.
std::string jsonText(const nlohmann::json& value, int indent = -1);

}  // namespace quorane::platform
