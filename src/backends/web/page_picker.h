#pragma once
// The file picker of the page. A file is chosen through the browser's file input and copied into a
// temporary folder of the page's memory, whose path the app is given (nothing when the choice is cancelled;
// only the last chosen file is kept). A place to save gives a temporary path too: once the app has written
// the file there whole, the page downloads it under the suggested name. Answers come in the pump, between
// frames.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_picker.h"
#include "platform/log.h"

namespace quorane::backend {

class PagePicker final : public platform::FilePicker {
public:
    using Answer = std::function<void(std::optional<std::string>)>;
    explicit PagePicker(platform::Log& log) : log_(log) {}

    void pickFile(const std::string& extension, Answer done) override;
    void pickFileOfTypes(const std::string& title, const std::vector<std::string>& extensions, Answer done) override;
    void pickSaveFile(const std::string& title, const std::string& suggestedName, Answer done) override;
    // A picture file (PNG or JPEG).
    void pickPicture(const std::string& title, Answer done);

    // A file written whole (its full path): a save asked for here is downloaded.
    void written(const std::string& path);
    // Hands a file to the user as a download; false when there is nothing at `path`.
    static bool download(const std::string& path, const std::string& name);
    // The accept list of a file input for the extensions ("mp3" -> ".mp3,audio/mpeg"); extensions that are
    // not plain letters and digits are left out.
    static std::string acceptFor(const std::vector<std::string>& extensions);

    void pump();

private:
    void open(const std::string& title, const std::string& accept, Answer done);

    platform::Log& log_;
    std::map<int, Answer> waiting_;
    std::vector<std::pair<Answer, std::string>> ready_;  // save places, answered in the next pump
    std::map<std::string, std::string> saves_;            // temporary path -> the name it is downloaded as
    std::string saveFolder_;                              // the last save place's folder
    int next_ = 1;
};

}  // namespace quorane::backend
