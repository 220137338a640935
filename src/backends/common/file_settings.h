#pragma once
// Stored settings in one JSON file: {"key": {"type": "int"|"float"|"string", "value": ...}, ...}.
// The file is loaded when the store is made and written anew, atomically, after every change. A file that
// cannot be read is logged and kept aside, and the store starts empty.
#include <string>

#include "backends/common/memory_settings.h"
#include "platform/files.h"
#include "platform/log.h"

namespace quorane::backend {

class FileSettings final : public platform::Settings {
public:
    FileSettings(platform::Files& files, platform::Log& log, std::string path);

    bool hasKey(const std::string& key) const override { return values_.hasKey(key); }
    int getInt(const std::string& key) const override { return values_.getInt(key); }
    float getFloat(const std::string& key) const override { return values_.getFloat(key); }
    std::string getString(const std::string& key) const override { return values_.getString(key); }
    void setInt(const std::string& key, int value) override;
    void setFloat(const std::string& key, float value) override;
    void setString(const std::string& key, const std::string& value) override;
    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    std::vector<Entry> entries() const override { return values_.entries(); }
    Result<void> lastWrite() const override { return lastWrite_; }
    // Every key replaced, and the file written once.
    void replaceAll(const std::vector<Entry>& entries) override;

private:
    void load();
    void save();

    platform::Files& files_;
    platform::Log& log_;
    std::string path_;
    MemorySettings values_;
    Result<void> lastWrite_;
};

}  // namespace quorane::backend
