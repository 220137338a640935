/*
 * Typed reads and writes over one map of tagged entries. A setter replaces the whole entry under
 * its key, and a getter looks at the tag before it touches the value.
 */
#include "backends/common/memory_settings.h"

namespace quorane::backend {

using platform::SettingType;

int MemorySettings::getInt(const std::string& key) const {
    auto it = values_.find(key);
    // No conversion between types: after setFloat("a", 2.5f), getInt("a") gives 0, not 2.
    return it != values_.end() && it->second.type == SettingType::Int ? it->second.i : 0;
}

float MemorySettings::getFloat(const std::string& key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.type == SettingType::Float ? it->second.f : 0.0f;
}

std::string MemorySettings::getString(const std::string& key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.type == SettingType::String ? it->second.s : std::string();
}

void MemorySettings::setInt(const std::string& key, int value) {
    // Starts from a fresh Entry, so nothing of a value of a former type stays behind.
    Entry e;
    e.key = key;
    e.type = SettingType::Int;
    e.i = value;
    values_[key] = std::move(e);
}

void MemorySettings::setFloat(const std::string& key, float value) {
    Entry e;
    e.key = key;
    e.type = SettingType::Float;
    e.f = value;
    values_[key] = std::move(e);
}

void MemorySettings::setString(const std::string& key, const std::string& value) {
    Entry e;
    e.key = key;
    e.type = SettingType::String;
    e.s = value;
    values_[key] = std::move(e);
}

std::vector<platform::Settings::Entry> MemorySettings::entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    // Copies come out sorted by key, the order of std::map.
    for (const auto& [key, e] : values_) out.push_back(e);
    return out;
}

}  // namespace quorane::backend
