#pragma once
// Built-in resources read from folders; the first folder that holds a path wins (overlays go first).
#include <string>
#include <vector>

#include "platform/resources.h"

namespace quorane::backend {

class FileResources final : public platform::Resources {
public:
    explicit FileResources(std::vector<std::string> dirs) : dirs_(std::move(dirs)) {}
    std::optional<platform::Bytes> read(const std::string& path) const override;
    std::optional<std::string> locate(const std::string& name, const std::vector<std::string>& extensions) const override;
    const std::vector<std::string>& dirs() const { return dirs_; }

private:
    std::vector<std::string> dirs_;
};

}  // namespace quorane::backend
