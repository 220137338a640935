/*
 * Looks for a resource in the folders in order and answers from the first one that yields it.
 * read() is readStart() without a limit, while locate() gives back the full path and reads
 * nothing. A name that is refused never reaches the disk, and a folder where a step fails is
 * passed over, so callers see a value or nothing, without a reason.
 */
#include "backends/common/file_resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

namespace quorane::backend {
namespace {

// A resource path is relative and stays inside its folder.
bool safeRelative(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    std::filesystem::path p(path);
    // Whole components are compared: "a/../b" is refused, "a..b/c" passes.
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

}  // namespace

std::optional<platform::Bytes> FileResources::readStart(const std::string& path, std::size_t limit) const {
    if (!safeRelative(path)) return std::nullopt;
    for (const std::string& dir : dirs_) {
        const std::string full = dir + "/" + path;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(full, ec)) continue;
        std::ifstream in(full, std::ios::binary);
        if (!in) continue;
        const auto size = std::filesystem::file_size(full, ec);
        if (ec) continue;
        // With a limit of 100, a file of 5000 bytes gives its first 100. An empty file gives empty
        // bytes, not nullopt.
        platform::Bytes bytes(std::min<std::uintmax_t>(size, limit));
        if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) continue;
        return bytes;
    }
    return std::nullopt;
}

// One sized read: resources can be large (the whole Bible).
std::optional<platform::Bytes> FileResources::read(const std::string& path) const {
    return readStart(path, std::numeric_limits<std::size_t>::max());
}

std::optional<std::string> FileResources::locate(const std::string& name, const std::vector<std::string>& extensions) const {
    if (!safeRelative(name)) return std::nullopt;
    for (const std::string& dir : dirs_) {
        // Folders outrank extensions: a match for the last extension in the first folder beats one
        // for the first extension in the second.
        for (const std::string& ext : extensions) {
            const std::string full = dir + "/" + name + ext;
            std::error_code ec;
            if (std::filesystem::is_regular_file(full, ec)) return full;
        }
    }
    return std::nullopt;
}

}  // namespace quorane::backend
