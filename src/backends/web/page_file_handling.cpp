/*
 * Encodes a picture as PNG in a task, then leaves the file in the data folder or hands it to the
 * browser as a download. savePicture checks the name and resolves the folder before the task
 * starts. The task leaves its outcome in a result shared with its answer, which logs a failure and
 * calls the caller back.
 */
#include "backends/web/page_file_handling.h"

#include <memory>

#include "backends/web/page_picker.h"

namespace quorane::backend {
namespace {

constexpr const char* kDownloads = "/tmp/quorane-pictures";

// The name is appended to a folder, so a slash or a dot name could lead elsewhere, and a null
// character would cut the path short as a C string.
bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

void PageFileHandling::savePicture(platform::PictureHandle picture, const std::string& folder,
                                   const std::string& name, std::function<void(Result<void>)> done) {
    auto result = std::make_shared<Result<void>>();
    auto answer = [this, result, name, done = std::move(done)] {
        if (!*result) log_.line("cannot save picture " + name + ": " + result->error());
        if (done) done(*result);
    };
    if (!plainName(name) || !picture) {
        *result = Error{!picture ? std::string("no picture") : "not a file name: " + name};
        tasks_.run([] {}, std::move(answer));  // the refusal still comes later, as an answer would
        return;
    }
    // Both paths are made full before they are compared, and an empty folder stands for the data
    // folder itself.
    const std::string data = files_.fullPath(files_.dataPath());
    const std::string full = files_.fullPath(folder.empty() ? data : folder);
    const bool inData = full == data || full.compare(0, data.size() + 1, data + "/") == 0;
    // The task holds references to the file and picture services and its answer holds this object,
    // so they have to outlive it.
    tasks_.run(
        [&pictures = pictures_, &files = files_, picture = std::move(picture), full, name, inData, result] {
            auto png = pictures.encodePng(*picture);
            if (!png) {
                *result = Error{png.error()};
                return;
            }
            const std::string dir = inData ? full : kDownloads;
            if (!files.dirExists(dir))
                if (auto made = files.createDir(dir); !made) {
                    *result = made;
                    return;
                }
            const std::string path = dir + "/" + name;
            *result = files.writeAll(path, *png);
            // Inside the data folder the written file is the final one. Elsewhere it is just the
            // source of the download and is removed afterwards, even if the download failed.
            if (!*result || inData) return;
            if (!PagePicker::download(path, name)) *result = Error{"the picture could not be downloaded"};
            files.remove(path);
        },
        std::move(answer));
}

}  // namespace quorane::backend
