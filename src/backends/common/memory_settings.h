#pragma once
// Stored settings kept in memory (the simulated device's store; the working copy of FileSettings).
// A key holds one value of one type; setting it anew may change its type. An absent key, or a key of
// another type, reads as 0, 0.0 or the empty string.
#include <map>

#include "platform/settings.h"

namespace quorane::backend {

class MemorySettings final : public platform::Settings {
public:
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }
    int getInt(const std::string& key) const override;
    float getFloat(const std::string& key) const override;
    std::string getString(const std::string& key) const override;
    void setInt(const std::string& key, int value) override;
    void setFloat(const std::string& key, float value) override;
    void setString(const std::string& key, const std::string& value) override;
    void deleteKey(const std::string& key) override { values_.erase(key); }
    void deleteAll() override { values_.clear(); }
    std::vector<Entry> entries() const override;
    void replaceAll(const std::vector<Entry>& entries) override {
        values_.clear();
        for (const Entry& e : entries) values_[e.key] = e;
    }

    void set(const Entry& entry) { values_[entry.key] = entry; }

private:
    std::map<std::string, Entry> values_;
};

}  // namespace quorane::backend
