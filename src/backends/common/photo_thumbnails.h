#pragma once
// The photo loader over files: a picture is decoded once at full size, scaled down and kept as a small PNG
// in a ".miniaturas" folder beside the photo ("Fotos/Livro/.miniaturas/NAME.jpg-160.png"); later showings
// read only that copy while it is newer than the photo. The pictures are made by tasks, a few at a time (each
// holds a whole decoded photo); an answer waits for the next pump() after its task ended, so the order of
// events is the same on every backend.
#include <deque>
#include <functional>
#include <set>
#include <string>

#include "platform/photo_loader.h"
#include "platform/tasks.h"

namespace quorane::backend {

class ThumbnailLoader final : public platform::PhotoLoader {
public:
    // `atOnce`: how many pictures are being made at the same time at most.
    ThumbnailLoader(platform::Tasks& tasks, int atOnce);
    ~ThumbnailLoader() override;
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    void load(const std::string& path, int side, std::function<void(Result<platform::PictureHandle>)> done) override;
    void cancelAll() override;
    void forget(const std::string& path) override;
    // Hands the answers that are ready to their callers; the main thread calls it once per frame, after the
    // tasks' own pump.
    void pump();
    // True while pictures are being made or answers wait for pump().
    bool busy() const;

    // The small copy's path for a photo and a side.
    static std::string thumbnailPath(const std::string& photo, int side);
    // The scaled picture of a photo file, through its small copy.
    static Result<platform::PictureHandle> make(const std::string& path, int side);

private:
    struct Job {
        std::string path;
        int side = 0;
        std::function<void(Result<platform::PictureHandle>)> done;
    };
    struct Answer {
        Result<platform::PictureHandle> result;
        std::function<void(Result<platform::PictureHandle>)> done;
        unsigned generation = 0;
    };
    // Starts tasks for the waiting jobs while fewer than `atOnce_` run.
    void startWaiting();

    // Frame thread only: the tasks answer there.
    platform::Tasks& tasks_;
    const int atOnce_;
    std::deque<Job> jobs_;
    std::deque<Answer> answers_;
    std::set<platform::Tasks::Id> making_;
    unsigned generation_ = 0;
};

}  // namespace quorane::backend
