#pragma once
// The photos of the names book and the goals: one square picture per entry, in the screen's photo folder
// under its photo name + ".jpg" (PNG bytes, whatever the name says). A photo name is the local time at which
// it was saved, "ddMMyyyymmss" (day, month, year, minute, second: no hour).
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/pictures.h"
#include "platform/services.h"

namespace quorane {

class EntryPhotos {
public:
    // `folder`: the full path of the photo folder, ending in "/".
    EntryPhotos(platform::Services& services, std::string folder) : s_(services), folder_(std::move(folder)) {}

    // The centred square of a picture at full resolution: side = the smaller of width and height, from
    // x = (width - height) / 2 of a landscape picture, else from y = (height - width) / 2.
    static platform::Picture centredSquare(const platform::Picture& picture);
    // The picture scaled down to fit in `side` x `side` (each pixel the average of the pixels it covers), or
    // as it is when it already fits: what a picture of many megapixels is shown as, at the size it is drawn.
    static platform::Picture scaledToFit(const platform::Picture& picture, int side);
    // "ddMMyyyymmss".
    static std::string photoName(DateTime t);

    const std::string& folder() const { return folder_; }
    std::string fileOf(const std::string& name) const { return folder_ + name + ".jpg"; }
    bool exists(const std::string& name) const;

    // The name for a photo saved at `now`. Two saves at the same minute and second of different hours would
    // get the same 12 digits and the later would replace the earlier photo; a name that a file or an earlier
    // save of this run holds is moved on by a second until it is free, so it keeps the 12-digit form.
    std::string newName(DateTime now);
    // Saves the picture as PNG under the name through the file-handling package (the bytes are written a
    // little later; saving() says whether any is still on its way).
    void save(platform::PictureHandle picture, const std::string& name);
    bool saving() const { return *pending_ > 0; }
    // The photos whose file could not be written since the last call (disk full, no permission), by name,
    // with the cause.
    struct Failure {
        std::string name;
        platform::FileError cause = platform::FileError::Other;
    };
    std::vector<Failure> takeFailures();
    // Deletes the photo file of a name, when it exists.
    void remove(const std::string& name);

private:
    platform::Services& s_;
    std::string folder_;
    std::set<std::string> given_;  // names handed out in this run, saved or on their way
    std::shared_ptr<int> pending_ = std::make_shared<int>(0);  // saves whose answer has not come
    std::shared_ptr<std::vector<Failure>> failed_ = std::make_shared<std::vector<Failure>>();
};

}  // namespace quorane
