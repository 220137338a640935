#pragma once
// Built-in resources read from folders; the first folder that holds a path wins (overlays go first).
#include <string>
#include <vector>

#include "platform/resources.h"

namespace quorane::backend {

class FileResources final : public platform::Resources {
public:
    // `installDir`, when given, is where the user's resources go; it should be one of `dirs`.
    explicit FileResources(std::vector<std::string> dirs, std::string installDir = {})
        : dirs_(std::move(dirs)), installDir_(std::move(installDir)) {}
    std::string installDir() const override { return installDir_; }
    std::optional<platform::Bytes> read(const std::string& path) const override;
    std::optional<platform::Bytes> readStart(const std::string& path, std::size_t limit) const override;
    std::optional<std::string> locate(const std::string& name, const std::vector<std::string>& extensions) const override;
    const std::vector<std::string>& dirs() const { return dirs_; }

private:
    std::vector<std::string> dirs_;
    std::string installDir_;
};

}  // namespace quorane::backend
