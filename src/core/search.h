#pragma once
// A search typed into a list: a field matches when it holds the query anywhere, letter case and accents
// aside ("ana" finds "Mariana" and "ANA", "joao" finds "João", "vovo" finds "vovó"). Spaces count as typed.
//
// A long list is searched at every keystroke, so a field is folded without the culture's full machinery
// where it can be: each letter of the Latin alphabets (up to U+024F) folds on its own, as the culture folds
// it, from a table made once per culture; a field that holds anything else (another script, a combining
// mark, bytes that are not UTF-8) is folded whole by the culture.
#include <array>
#include <memory>
#include <string>

#include "platform/culture.h"

namespace quorane {

// The folds of the Latin letters in one culture.
class SearchFold {
public:
    static constexpr char32_t kLimit = 0x250;  // code points below this fold through the table
    explicit SearchFold(const platform::Culture& culture);
    // The folds for a culture, made the first time it is asked for.
    static std::shared_ptr<const SearchFold> of(const platform::Culture& culture);
    // Appends the fold of `text` to `out`; false (with `out` left as it may be) when the text holds what the
    // table does not cover.
    bool fold(const std::string& text, std::string& out) const;

private:
    std::array<char, 128> ascii_{};  // an ASCII character's fold, when it is one ASCII character (else 0)
    std::array<std::string, kLimit> folds_;
    std::size_t longest_ = 1;  // bytes of the longest fold in the table
    bool plainAscii_ = false;  // ASCII folds as plain upper-casing does
};

class SearchQuery {
public:
    SearchQuery(const platform::Culture& culture, const std::string& query)
        : culture_(culture), needle_(culture.foldForSearch(query)), empty_(query.empty()),
          fold_(SearchFold::of(culture)) {}

    bool empty() const { return empty_; }
    bool matches(const std::string& field) const {
        if (empty_) return true;
        buffer_.clear();
        if (!fold_->fold(field, buffer_)) buffer_ = culture_.foldForSearch(field);
        return buffer_.find(needle_) != std::string::npos;
    }

private:
    const platform::Culture& culture_;
    std::string needle_;
    bool empty_;
    std::shared_ptr<const SearchFold> fold_;
    mutable std::string buffer_;  // the field being matched, folded
};

}  // namespace quorane
