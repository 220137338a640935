#pragma once
// The simulated device's stored settings: kept in memory and, like the device's files, not stored while its
// disk is full. A change made then holds in memory, and the last write says the disk is full.
#include "backends/common/memory_settings.h"
#include "backends/sim/sim_files.h"

namespace quorane::backend {

class SimSettings final : public platform::Settings {
public:
    explicit SimSettings(const SimFiles& files) : files_(files) {}

    bool hasKey(const std::string& key) const override { return values_.hasKey(key); }
    int getInt(const std::string& key) const override { return values_.getInt(key); }
    float getFloat(const std::string& key) const override { return values_.getFloat(key); }
    std::string getString(const std::string& key) const override { return values_.getString(key); }
    void setInt(const std::string& key, int value) override {
        values_.setInt(key, value);
        stored();
    }
    void setFloat(const std::string& key, float value) override {
        values_.setFloat(key, value);
        stored();
    }
    void setString(const std::string& key, const std::string& value) override {
        values_.setString(key, value);
        stored();
    }
    void deleteKey(const std::string& key) override {
        values_.deleteKey(key);
        stored();
    }
    void deleteAll() override {
        values_.deleteAll();
        stored();
    }
    std::vector<Entry> entries() const override { return values_.entries(); }
    void replaceAll(const std::vector<Entry>& entries) override {
        values_.replaceAll(entries);
        stored();
    }
    Result<void> lastWrite() const override { return lastWrite_; }

private:
    void stored() {
        lastWrite_ = files_.full() ? Result<void>(Error{"the settings cannot be saved: No space left on device",
                                                        platform::FileError::NoSpace})
                                   : Result<void>();
    }

    const SimFiles& files_;
    MemorySettings values_;
    Result<void> lastWrite_;
};

}  // namespace quorane::backend
