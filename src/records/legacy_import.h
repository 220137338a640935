#pragma once
// The one-time import of the entries an earlier version kept in stored settings: a count key and, for each
// slot from 0 to the count, a group of keys named after the slot number ("NomeBook3", "meta[3]").
#include <functional>
#include <string>
#include <vector>

namespace quorane {

namespace platform {
class Settings;
}

// One key of a legacy slot: the key is `prefix` + the slot number + `suffix` ("NomeBook" "3" "",
// "meta[" "3" "]").
struct LegacyKey {
    const char* prefix;
    const char* suffix;
    bool number = false;  // an int key; the others are strings
    std::string of(long long slot) const { return prefix + std::to_string(slot) + suffix; }
};

// The values of one legacy slot, read by the key's prefix ("NomeBook", "meta[").
struct LegacySlot {
    struct Value {
        std::string prefix, text;
        int number = 0;
    };
    std::vector<Value> values;

    std::string text(const std::string& prefix) const;
    int number(const std::string& prefix) const;
};

class LegacyImport {
public:
    // `keys`: the keys of a slot, the first one the entry's text.
    LegacyImport(platform::Settings& settings, std::string countKey, std::vector<LegacyKey> keys);

    // Does nothing and returns false when the count key is absent. Otherwise every slot from 0 to the count
    // inclusive (no further than the highest slot that has a key) is read; when its first key holds a
    // non-empty string, `add` gets the slot. Every key of every slot read and the count key are deleted.
    bool run(const std::function<void(const LegacySlot&)>& add);

    // The highest slot of a legacy group that has any key in `settings`, or -1: what an import needs to
    // look at, whatever the count key claims. Slot numbers are written without leading zeros or signs.
    static long long highestSlot(const platform::Settings& settings, const std::vector<LegacyKey>& keys);

private:
    platform::Settings& settings_;
    std::string countKey_;
    std::vector<LegacyKey> keys_;
};

}  // namespace quorane
