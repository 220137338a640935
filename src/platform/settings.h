#pragma once
// The stored-settings store: a persistent typed key/value store. An absent key reads as 0, 0.0 or "".
#include <string>
#include <vector>

#include "platform/result.h"

namespace quorane::platform {

enum class SettingType { Int, Float, String };

class Settings {
public:
    virtual ~Settings() = default;
    virtual bool hasKey(const std::string& key) const = 0;
    virtual int getInt(const std::string& key) const = 0;
    virtual float getFloat(const std::string& key) const = 0;
    virtual std::string getString(const std::string& key) const = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual void setFloat(const std::string& key, float value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual void deleteKey(const std::string& key) = 0;
    virtual void deleteAll() = 0;

    struct Entry {
        std::string key;
        SettingType type;
        int i = 0;
        float f = 0;
        std::string s;
    };
    virtual std::vector<Entry> entries() const = 0;  // sorted by key
    // Whether the last change was stored: a store kept in a file that could not be written tells why (the
    // change holds in memory, and the next change writes it with its own). A store in memory always is.
    virtual Result<void> lastWrite() const { return {}; }
    // Replaces every key of the store with `entries`, in one step where the store can: a store kept in a
    // file writes it once. This default empties the store and sets each entry.
    virtual void replaceAll(const std::vector<Entry>& entries) {
        deleteAll();
        for (const Entry& e : entries) {
            switch (e.type) {
                case SettingType::Int: setInt(e.key, e.i); break;
                case SettingType::Float: setFloat(e.key, e.f); break;
                case SettingType::String: setString(e.key, e.s); break;
            }
        }
    }
};

}  // namespace quorane::platform
