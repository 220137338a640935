#pragma once
// The value types every record class is made of, besides the integers, bools, dates and time spans: a
// string that may be null, and a list that may be null.
#include <optional>
#include <string>
#include <vector>

namespace quorane {

using OptString = std::optional<std::string>;
template <class T>
using OptList = std::optional<std::vector<T>>;

}  // namespace quorane
