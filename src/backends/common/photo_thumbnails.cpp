#include "backends/common/photo_thumbnails.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace quorane::backend {
namespace fs = std::filesystem;
namespace {

constexpr const char* kThumbnailFolder = ".miniaturas";
constexpr std::int64_t kMaxPixels = 64'000'000;

Result<platform::Bytes> readFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return Error{path + ": no such file"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{path + ": cannot be opened"};
    platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

// Only PNG and JPEG are pictures for the app, whatever the file is called.
bool isPicture(const platform::Bytes& b) {
    const bool png = b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
    const bool jpeg = b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
    return png || jpeg;
}

// Decodes straight into RGBA, without a second full-size copy.
Result<platform::Picture> decodeScaled(const platform::Bytes& bytes, int side, const std::string& path) {
    if (!isPicture(bytes)) return Error{path + ": not a PNG or JPEG picture"};
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max())) return Error{path + ": picture too large"};
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n))
        return Error{path + ": " + stbi_failure_reason()};
    if (w <= 0 || h <= 0 || std::int64_t(w) * h > kMaxPixels) return Error{path + ": picture too large"};
    unsigned char* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!data) return Error{path + ": cannot decode picture: " + stbi_failure_reason()};
    // The scaled picture is built from the decoder's buffer in place.
    const int longer = std::max(w, h);
    const double k = longer > side ? double(side) / longer : 1.0;
    const int ow = std::max(1, int(w * k + 0.5)), oh = std::max(1, int(h * k + 0.5));
    platform::Picture out = platform::Picture::blank(ow, oh);
    for (int y = 0; y < oh; ++y) {
        const int y0 = int(std::int64_t(y) * h / oh), y1 = std::max(y0 + 1, int(std::int64_t(y + 1) * h / oh));
        for (int x = 0; x < ow; ++x) {
            const int x0 = int(std::int64_t(x) * w / ow), x1 = std::max(x0 + 1, int(std::int64_t(x + 1) * w / ow));
            std::uint64_t r = 0, g = 0, b = 0, a = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const unsigned char* p = data + (std::size_t(sy) * std::size_t(w) + std::size_t(x0)) * 4;
                for (int sx = x0; sx < x1; ++sx, p += 4) r += p[0], g += p[1], b += p[2], a += p[3];
            }
            const std::uint64_t count = std::uint64_t(y1 - y0) * std::uint64_t(x1 - x0);
            out.at(x, y) = {std::uint8_t(r / count), std::uint8_t(g / count), std::uint8_t(b / count),
                            std::uint8_t(a / count)};
        }
    }
    stbi_image_free(data);
    return out;
}

void append(void* context, void* data, int size) {
    auto* out = static_cast<platform::Bytes*>(context);
    auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// Written under a temporary name and renamed, so that a half-written copy is never read.
void writeThumbnail(const std::string& path, const platform::Picture& picture) {
    platform::Bytes png;
    if (!stbi_write_png_to_func(append, &png, picture.width, picture.height, 4, picture.pixels.data(),
                                picture.width * 4))
        return;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temp = path + ".tmp-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
}

}  // namespace

std::string ThumbnailLoader::thumbnailPath(const std::string& photo, int side) {
    const fs::path p(photo);
    return (p.parent_path() / kThumbnailFolder / (p.filename().string() + "-" + std::to_string(side) + ".png"))
        .string();
}

Result<platform::PictureHandle> ThumbnailLoader::make(const std::string& path, int side) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return Error{path + ": no such file"};
    const std::string thumb = thumbnailPath(path, side);
    const auto photoTime = fs::last_write_time(path, ec);
    if (!ec) {
        std::error_code tec;
        const auto thumbTime = fs::last_write_time(thumb, tec);
        if (!tec && thumbTime >= photoTime) {
            if (auto bytes = readFile(thumb)) {
                if (auto small = decodeScaled(*bytes, side, thumb))
                    return platform::PictureHandle(std::make_shared<platform::Picture>(std::move(*small)));
            }
            // An unreadable copy is made again from the photo.
        }
    }
    auto bytes = readFile(path);
    if (!bytes) return Error{bytes.error()};
    auto scaled = decodeScaled(*bytes, side, path);
    if (!scaled) return Error{scaled.error()};
    bytes->clear();
    bytes->shrink_to_fit();
    writeThumbnail(thumb, *scaled);
    return platform::PictureHandle(std::make_shared<platform::Picture>(std::move(*scaled)));
}

ThumbnailLoader::ThumbnailLoader(int workers) {
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

ThumbnailLoader::~ThumbnailLoader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

void ThumbnailLoader::load(const std::string& path, int side,
                           std::function<void(Result<platform::PictureHandle>)> done) {
    side = std::max(1, side);
    if (workers_.empty()) {
        auto result = make(path, side);
        std::lock_guard lock(mutex_);
        answers_.push_back({std::move(result), std::move(done), generation_});
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({path, side, std::move(done), generation_});
    }
    wake_.notify_one();
}

void ThumbnailLoader::cancelAll() {
    std::lock_guard lock(mutex_);
    ++generation_;
    jobs_.clear();
    answers_.clear();
}

void ThumbnailLoader::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++making_;
        }
        auto result = make(job.path, job.side);
        std::lock_guard lock(mutex_);
        --making_;
        if (job.generation == generation_) answers_.push_back({std::move(result), std::move(job.done), job.generation});
    }
}

void ThumbnailLoader::pump() {
    std::deque<Answer> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(answers_);
    }
    for (Answer& a : ready) {
        {
            std::lock_guard lock(mutex_);
            if (a.generation != generation_) continue;  // cancelled by an earlier answer's caller
        }
        if (a.done) a.done(std::move(a.result));
    }
}

bool ThumbnailLoader::busy() const {
    std::lock_guard lock(mutex_);
    return making_ > 0 || !jobs_.empty() || !answers_.empty();
}

}  // namespace quorane::backend
