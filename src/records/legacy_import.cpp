/*
 * Moves entries out of numbered settings keys: each slot is read into a LegacySlot, handed to a
 * callback and then deleted. The callback looks values up by key prefix. The count key marks that
 * there is something to import, and it goes last, so a run that stops early finds it again and
 * passes over the slots already emptied.
 */
#include "records/legacy_import.h"

#include <algorithm>
#include <charconv>

#include "platform/settings.h"

namespace quorane {

// A prefix that is not there gives the same empty text as a stored empty value.
std::string LegacySlot::text(const std::string& prefix) const {
    for (const Value& v : values)
        if (v.prefix == prefix) return v.text;
    return {};
}

int LegacySlot::number(const std::string& prefix) const {
    for (const Value& v : values)
        if (v.prefix == prefix) return v.number;
    return 0;
}

LegacyImport::LegacyImport(platform::Settings& settings, std::string countKey, std::vector<LegacyKey> keys)
    : settings_(settings), countKey_(std::move(countKey)), keys_(std::move(keys)) {}

long long LegacyImport::highestSlot(const platform::Settings& settings, const std::vector<LegacyKey>& keys) {
    long long highest = -1;
    for (const auto& entry : settings.entries()) {
        for (const LegacyKey& k : keys) {
            const std::string prefix = k.prefix, suffix = k.suffix;
            const std::string& key = entry.key;
            // The length test comes first: it leaves at least one character for the number and
            // keeps the subtractions after it from wrapping.
            if (key.size() <= prefix.size() + suffix.size() || key.compare(0, prefix.size(), prefix) != 0 ||
                key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string digits = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
            long long slot = 0;
            // Only the form LegacyKey::of writes is accepted: "meta[3]" gives 3, while "meta[03]",
            // "meta[-3]" and "meta[3x]" are passed over.
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), slot);
            if (ec != std::errc() || end != digits.data() + digits.size() || slot < 0 ||
                (digits.size() > 1 && digits[0] == '0'))
                continue;
            highest = std::max(highest, slot);
        }
    }
    return highest;
}

bool LegacyImport::run(const std::function<void(const LegacySlot&)>& add) {
    if (!settings_.hasKey(countKey_)) return false;
    // The count comes from outside: the scan goes no further than the slots that have keys.
    const long long n = std::min<long long>(settings_.getInt(countKey_), highestSlot(settings_, keys_));
    // A count of 1000000 with keys up to slot 4 reads slots 0 to 4. With no slot keys n is -1 at
    // most, and only the count key is deleted.
    for (long long i = 0; i <= n; ++i) {
        LegacySlot slot;
        for (const LegacyKey& k : keys_) {
            const std::string key = k.of(i);
            LegacySlot::Value v{k.prefix, {}, 0};
            if (k.number) v.number = settings_.getInt(key);
            else v.text = settings_.getString(key);
            slot.values.push_back(std::move(v));
        }
        // The first key must be a string key, since a number key leaves its text empty and the
        // slot would not be added.
        if (!keys_.empty() && !slot.values.front().text.empty()) add(slot);
        // Deleted after add has had the values, and also for a slot that was not added.
        for (const LegacyKey& k : keys_) settings_.deleteKey(k.of(i));
    }
    settings_.deleteKey(countKey_);
    return true;
}

}  // namespace quorane
