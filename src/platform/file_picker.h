#pragma once
// The native file picker: one file of the type derived from an extension ("mp3").
#include <functional>
#include <optional>
#include <string>

namespace quorane::platform {

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The answer (a path, or nothing when cancelled) arrives later, on the main thread.
    virtual void pickFile(const std::string& extension, std::function<void(std::optional<std::string>)> done) = 0;
};

}  // namespace quorane::platform
