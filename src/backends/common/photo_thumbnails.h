#pragma once
// The photo loader over files: a picture is decoded once at full size, scaled down and kept as a small PNG
// in a ".miniaturas" folder beside the photo ("Fotos/Livro/.miniaturas/NAME.jpg-160.png"); later showings
// read only that copy while it is newer than the photo. The pictures are made by a few tasks at a time (each
// holds a whole decoded photo), each taking the photos asked for one after another until none is left; an
// answer waits for the next pump(), so the order of events is the same on every backend. The small copies a
// screen prepares in the background are made by one task of a few photos at a time, started by pump() only
// while nothing is asked for; it stops after the photo it is making as soon as one is.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/photo_loader.h"
#include "platform/tasks.h"

namespace quorane::backend {

class ThumbnailLoader final : public platform::PhotoLoader {
public:
    // `atOnce`: how many tasks make pictures at the same time at most.
    ThumbnailLoader(platform::Tasks& tasks, int atOnce);
    ~ThumbnailLoader() override;
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    void load(const std::string& path, int side, std::function<void(Result<platform::PictureHandle>)> done) override;
    void cancelAll() override;
    void cancel(const std::string& path, int side) override;
    void forget(const std::string& path) override;
    void prepare(std::vector<std::string> paths, int side) override;
    // Small copies still to make in the background (waiting, or in the batch being made).
    std::size_t preparing() const;
    // Hands the answers that are ready to their callers; the main thread calls it once per frame, after the
    // tasks' own pump.
    void pump();
    // True while pictures are being made or answers wait for pump().
    bool busy() const;
    // Answers handed to their callers so far.
    std::size_t answered() const { return answered_; }

    // The small copy's path for a photo and a side.
    static std::string thumbnailPath(const std::string& photo, int side);
    // The scaled picture of a photo file, through its small copy.
    static Result<platform::PictureHandle> make(const std::string& path, int side);

private:
    struct Job {
        std::string path;
        int side = 0;
        std::function<void(Result<platform::PictureHandle>)> done;
        unsigned generation = 0;
    };
    struct Answer {
        Result<platform::PictureHandle> result;
        std::function<void(Result<platform::PictureHandle>)> done;
        unsigned generation = 0;
    };
    // What the loader and its tasks share; a task still running when the loader goes keeps it.
    struct Shared {
        mutable std::mutex mutex;
        std::deque<Job> jobs;
        std::deque<Answer> answers;
        int makers = 0;  // tasks started and not yet out of photos
        int making = 0;  // photos being made now
        unsigned generation = 0;
        std::deque<std::string> background;  // small copies to make while nothing is asked for
        int backgroundSide = 0;
        std::size_t backgroundBatch = 0;  // photos taken by the background task and not yet done
    };
    // A task's job: makes the photos asked for until none is left.
    static void makeWaiting(Shared& shared);
    // The background task's job: a few small copies, until one is asked for.
    static void prepareSome(Shared& shared, unsigned generation);
    void startBackground();

    platform::Tasks& tasks_;
    const int atOnce_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::vector<platform::Tasks::Id> tasksRunning_;  // frame thread only
    std::optional<platform::Tasks::Id> backgroundTask_;  // frame thread only
    std::size_t answered_ = 0;
};

}  // namespace quorane::backend
