#pragma once
// Built-in resources that ship with the app (text, audio, pictures), addressed by relative path
// ("text/bible.xml", "Sons/Pray/Audios/3"). An overlay folder may replace any of them.
#include <optional>
#include <string>

#include "platform/files.h"

namespace quorane::platform {

class Resources {
public:
    virtual ~Resources() = default;
    // The bytes of the resource at `path` (exact relative path, extension included).
    virtual std::optional<Bytes> read(const std::string& path) const = 0;
    // The file that holds a resource named without extension ("Trilhas/3" -> ".../Trilhas/3.ogg"),
    // trying the given extensions in order; nullopt when none exists.
    virtual std::optional<std::string> locate(const std::string& name, const std::vector<std::string>& extensions) const = 0;
    // The folder where resources the user installs go (an imported Bible lands in its "text/bible.xml"); it
    // is read before the built-in folders. Empty when this platform has none.
    virtual std::string installDir() const { return {}; }
    std::optional<std::string> text(const std::string& path) const {
        auto bytes = read(path);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    }
};

}  // namespace quorane::platform
