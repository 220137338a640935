#pragma once
// The photo loader over files: a picture is decoded once at full size, scaled down and kept as a small PNG
// in a ".miniaturas" folder beside the photo ("Fotos/Livro/.miniaturas/NAME.jpg-160.png"); later showings
// read only that copy while it is newer than the photo. With worker threads the decoding runs away from the
// main thread; with none (the simulated device) it runs inside load(), and the answer still waits for the
// next pump(), so the order of events is the same either way.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/photo_loader.h"

namespace quorane::backend {

class ThumbnailLoader final : public platform::PhotoLoader {
public:
    explicit ThumbnailLoader(int workers);
    ~ThumbnailLoader() override;
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    void load(const std::string& path, int side, std::function<void(Result<platform::PictureHandle>)> done) override;
    void cancelAll() override;
    void forget(const std::string& path) override;
    // Hands the answers that are ready to their callers; the main thread calls it once per frame.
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
        unsigned generation = 0;
    };
    struct Answer {
        Result<platform::PictureHandle> result;
        std::function<void(Result<platform::PictureHandle>)> done;
        unsigned generation = 0;
    };
    void work();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::deque<Answer> answers_;
    int making_ = 0;
    unsigned generation_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace quorane::backend
