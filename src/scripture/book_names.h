#pragma once
// The names of the 66 books in the languages the app knows of, for showing a Bible in its own language:
// a Spanish Bible lists "Génesis" ... "Apocalipsis", an English one "Genesis" ... "Revelation".
#include <string>
#include <string_view>
#include <vector>

namespace quorane::bible {

// The book names of a language ("es", "en"; a code the app knows no names for gives an empty list, and
// the caller keeps the app's own Portuguese names).
const std::vector<std::string>& bookNamesIn(std::string_view language);

// The first book of the New Testament in the usual order of 66 books (Matthew).
inline constexpr int kFirstNewTestamentBook = 40;

}  // namespace quorane::bible
