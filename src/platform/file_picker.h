#pragma once
// The native file picker: one file of the type derived from an extension ("mp3"), or a place to save one.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorane::platform {

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The answer (a path, or nothing when cancelled) arrives later, on the main thread.
    virtual void pickFile(const std::string& extension, std::function<void(std::optional<std::string>)> done) = 0;
    // One file of any of the types ("xml", "zip"); `title` says what it is for.
    virtual void pickFileOfTypes(const std::string& title, const std::vector<std::string>& extensions,
                                 std::function<void(std::optional<std::string>)> done) = 0;
    // Where to save a new file, starting from `suggestedName`: a path (the user was asked before an existing
    // file is replaced), or nothing when cancelled.
    virtual void pickSaveFile(const std::string& title, const std::string& suggestedName,
                              std::function<void(std::optional<std::string>)> done) = 0;
};

}  // namespace quorane::platform
