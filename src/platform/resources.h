#pragma once
// Built-in resources that ship with the app (text, audio, pictures), addressed by relative path
// ("text/bible.xml", "Sons/Pray/Audios/3"). An overlay folder may replace any of them.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace quorane::platform {

class Resources {
public:
    virtual ~Resources() = default;
    // The bytes of the resource at `path` (exact relative path, extension included).
    virtual std::optional<Bytes> read(const std::string& path) const = 0;
    // The first `limit` bytes of the resource at `path` (all of it when shorter): the head of a large one.
    virtual std::optional<Bytes> readStart(const std::string& path, std::size_t limit) const {
        auto bytes = read(path);
        if (bytes && bytes->size() > limit) bytes->resize(limit);
        return bytes;
    }
    // The file that holds a resource named without extension ("Trilhas/3" -> ".../Trilhas/3.ogg"),
    // trying the given extensions in order; nullopt when none exists.
    virtual std::optional<std::string> locate(const std::string& name, const std::vector<std::string>& extensions) const = 0;
    // The folder where resources the user installs go (an imported Bible lands in its "text/bible.xml"); it
    // is read before the built-in folders. Empty when this platform has none.
    virtual std::string installDir() const { return {}; }
    // A resource this platform keeps apart and fetches only when first asked for (the page fetches the English
    // Bible from its site the first time the app is in English): whether `path` is one not at hand yet.
    virtual bool fetchable(const std::string& /*path*/) const { return false; }
    // Fetches such resources; once they are at hand (read() finds them) or could not be had, `done` runs on the
    // frame thread, between frames, with nothing or why (no network). A platform without any answers at once.
    virtual void fetch(std::vector<std::string> /*paths*/, std::function<void(Result<void>)> done) {
        if (done) done(Error{"this platform fetches no resource"});
    }
    std::optional<std::string> text(const std::string& path) const {
        auto bytes = read(path);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    }
};

}  // namespace quorane::platform
