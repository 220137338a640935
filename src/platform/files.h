#pragma once
// Files and folders. App code forms paths as the app data folder followed by a name ("/Oracao.dat").
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quorane::platform {

using Bytes = std::vector<std::uint8_t>;

class Files {
public:
    virtual ~Files() = default;

    // The app's private persistent data folder, without a trailing slash.
    virtual std::string dataPath() const = 0;

    virtual bool exists(const std::string& path) const = 0;     // a regular file
    virtual bool dirExists(const std::string& path) const = 0;  // a folder
    virtual Result<void> createDir(const std::string& path) = 0;  // with missing parents
    virtual Result<Bytes> readAll(const std::string& path) const = 0;
    // Replaces the file as a whole: after a crash at any moment the file holds either the old or the
    // new bytes, never a mix or a truncated copy.
    virtual Result<void> writeAll(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
    virtual Result<void> remove(const std::string& path) = 0;
    virtual Result<void> rename(const std::string& from, const std::string& to) = 0;
    // Full paths of the regular files directly inside `dir`, sorted by name.
    virtual std::vector<std::string> listFiles(const std::string& dir) const = 0;

    // The last component of a path ("a/b/c.mp3" -> "c.mp3").
    static std::string fileName(const std::string& path) {
        const auto slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
    static std::string fileNameWithoutExtension(const std::string& path) {
        std::string name = fileName(path);
        const auto dot = name.find_last_of('.');
        return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    }
};

}  // namespace quorane::platform
