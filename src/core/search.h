#pragma once
// A search typed into a list: a field matches when it holds the query anywhere, letter case and accents
// aside ("ana" finds "Mariana" and "ANA", "joao" finds "João", "vovo" finds "vovó"). Spaces count as typed.
#include <string>

#include "platform/culture.h"

namespace quorane {

class SearchQuery {
public:
    SearchQuery(const platform::Culture& culture, const std::string& query)
        : culture_(culture), needle_(culture.foldForSearch(query)), empty_(query.empty()) {}

    bool empty() const { return empty_; }
    bool matches(const std::string& field) const {
        return empty_ || culture_.foldForSearch(field).find(needle_) != std::string::npos;
    }

private:
    const platform::Culture& culture_;
    std::string needle_;
    bool empty_;
};

}  // namespace quorane
