/*
 * Loads a photo in a task and hands the scaled picture over in the task's answer. asked_ links
 * path and side to the task's id, so a pending load can be dropped, and the generation number
 * silences answers that still arrive after cancelAll().
 */
#include "backends/web/page_photos.h"

#include "records/entry_photos.h"

namespace quorane::backend {

void PagePhotos::load(const std::string& path, int side, std::function<void(Result<platform::PictureHandle>)> done) {
    auto result = std::make_shared<Result<platform::PictureHandle>>(Error{"not read"});
    const unsigned generation = generation_;
    // The answer needs an id that is known once run() has returned, hence the shared cell. The
    // answer must not run inside run(), since the id and the asked_ entry are set after it.
    auto id = std::make_shared<platform::Tasks::Id>(0);
    *id = tasks_.run(
        [&files = files_, &pictures = pictures_, path, side, result] {
            auto bytes = files.readAll(path);
            if (!bytes) {
                *result = Error{bytes.error()};
                return;
            }
            auto decoded = pictures.decode(*bytes);
            if (!decoded) {
                *result = Error{path + ": " + decoded.error()};
                return;
            }
            *result =
                platform::PictureHandle(std::make_shared<platform::Picture>(EntryPhotos::scaledToFit(*decoded, side)));
        },
        [this, generation, result, id, done = std::move(done)] {
            // Comes before the callback, which may itself load or cancel and so change the list.
            std::erase_if(asked_, [&](const Asked& a) { return a.id == *id; });
            if (generation != generation_ || !done) return;
            done(std::move(*result));
        });
    asked_.push_back({path, side, *id});
}

void PagePhotos::cancelAll() {
    // Loads remember the number they started with: one begun at 3 finds 4 here and stays silent.
    ++generation_;
    for (const Asked& a : asked_) tasks_.drop(a.id);
    asked_.clear();
}

void PagePhotos::cancel(const std::string& path, int side) {
    // The same path and side may have been asked for several times; this drops all of those loads.
    std::erase_if(asked_, [&](const Asked& a) {
        if (a.path != path || a.side != side) return false;
        tasks_.drop(a.id);
        return true;
    });
}

}  // namespace quorane::backend
