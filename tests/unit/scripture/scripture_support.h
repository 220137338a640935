#pragma once
// Helpers the scripture tests share: a log that keeps its lines and resources held in memory.
#include <map>
#include <string>
#include <vector>

#include "backends/common/pugi_xml.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace quorane::testing {

class CollectingLog final : public platform::Log {
public:
    void line(const std::string& text) override { lines.push_back(text); }
    bool mentions(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

// Resources from memory, falling back to another set; counts the reads of each path.
class MemoryResources final : public platform::Resources {
public:
    explicit MemoryResources(const platform::Resources* fallback = nullptr) : fallback_(fallback) {}
    void put(const std::string& path, std::string text) { texts_[path] = std::move(text); }
    std::optional<platform::Bytes> read(const std::string& path) const override {
        ++reads[path];
        if (auto it = texts_.find(path); it != texts_.end()) return platform::Bytes(it->second.begin(), it->second.end());
        return fallback_ ? fallback_->read(path) : std::nullopt;
    }
    std::optional<std::string> locate(const std::string&, const std::vector<std::string>&) const override {
        return std::nullopt;
    }
    mutable std::map<std::string, int> reads;

private:
    const platform::Resources* fallback_;
    std::map<std::string, std::string> texts_;
};

// The XML service the host's backends use.
inline const platform::XmlParser& xml() {
    static const backend::PugiXml parser;
    return parser;
}

}  // namespace quorane::testing
