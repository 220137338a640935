/*
 * Checks JSON text for size and nesting before the parser sees it, returning each refusal as an
 * Error, and turns values back into text.
 */
#include "platform/bounded_json.h"

namespace quorane::platform {

Result<nlohmann::json> parseBoundedJson(std::string_view text, const JsonBounds& bounds) {
    if (text.size() > bounds.maxBytes)
        return Error{"the JSON text is too large (" + std::to_string(text.size()) + " bytes; at most " +
                     std::to_string(bounds.maxBytes) + ")"};
    // Nesting, counted outside strings.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > bounds.maxDepth)
                return Error{"the JSON text nests too deeply (over " + std::to_string(bounds.maxDepth) + " levels)"};
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // With false here the parser does not throw: malformed text comes back as a discarded value.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return Error{"not JSON"};
    return value;
}

std::string jsonText(const nlohmann::json& value, int indent) {
    // The default handler would throw on invalid UTF-8.
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quorane::platform
