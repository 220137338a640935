#pragma once
// Photos shown at the size they are drawn. A photo file may hold a picture far larger than its place on the
// screen; the loader reads and decodes it away from the frame, scales it down and keeps that small copy beside
// the photo, so that the next showing reads only the small copy (rebuilt when it is missing, older than the
// photo or unreadable). Answers arrive on the main thread, in the order they are ready.
#include <functional>
#include <string>
#include <vector>

#include "platform/pictures.h"
#include "platform/result.h"

namespace quorane::platform {

class PhotoLoader {
public:
    virtual ~PhotoLoader() = default;
    // The picture of `path` scaled to fit in `side` x `side` pixels (never enlarged). A missing file, bytes
    // that are not a PNG or JPEG picture, or one that does not decode give an error.
    virtual void load(const std::string& path, int side, std::function<void(Result<PictureHandle>)> done) = 0;
    // Pictures waiting to be decoded are dropped and their answers never come (a screen that goes away).
    virtual void cancelAll() = 0;
    // The pictures of `path` at `side` asked for and not begun are dropped, and their answers never come (a
    // row that left the view before its picture was made). One being made still answers.
    virtual void cancel(const std::string& path, int side) = 0;
    // The small copies kept for a photo file that is deleted go with it.
    virtual void forget(const std::string& path) = 0;
    // Small copies of these photos at `side` made in the background, one at a time, while nothing is asked
    // for (a picture asked for comes first, and the pass goes on once those asked for are made), so that a
    // list shows its photos at once wherever it is scrolled to later. No answer comes. A later call replaces
    // the photos still to make; cancelAll() drops them. A backend that keeps no small copies does nothing.
    virtual void prepare(std::vector<std::string> paths, int side) {
        (void)paths;
        (void)side;
    }
};

}  // namespace quorane::platform
