/*
 * Makes small copies of photos, keeps them as PNG files in a folder beside the photos, and answers
 * requests through callbacks. `load` queues a job, `makeWaiting` takes it in a worker task, and
 * `make` reuses the stored copy or decodes the photo and averages it down. Answers wait in the
 * shared state until `pump` delivers them, so `pump` has to be called regularly. One mutex guards
 * the queues, counters and generation number; raising the generation voids work under way. When no
 * request is pending, `pump` also starts small batches for the paths given to `prepare`.
 */
#include "backends/common/photo_thumbnails.h"

#include "backends/common/picture_budget.h"

#include <png.h>
#include <unistd.h>
#include <stdio.h>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace quorane::backend {
namespace fs = std::filesystem;
namespace {

constexpr const char* kThumbnailFolder = ".miniaturas";
constexpr std::int64_t kMaxPixels = kMaxPicturePixels;
constexpr std::uintmax_t kMaxPhotoBytes = 128u * 1024u * 1024u;
// What the JPEG decoder may keep at once (a progressive picture keeps all its coefficients).
constexpr long kMaxJpegMemory = 512L * 1024L * 1024L;

// A photo file, once it is known to be a regular file of a size a photo has.
Result<platform::Bytes> readFile(const std::string& path) {
    // The type and size are checked before anything is read, so an oversized file costs no memory.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return Error{path + ": no such file"};
    const auto size = fs::file_size(path, ec);
    if (ec) return Error{path + ": cannot be read"};
    if (size > kMaxPhotoBytes) return Error{path + ": too large for a photo (" + std::to_string(size) + " bytes)"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{path + ": cannot be opened"};
    platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

// Sums of the source pixels that fall into each pixel of one output row; a finished row is averaged into the
// output. Source rows arrive one at a time, top first, so that only one of them is held.
class RowScaler {
public:
    // The longer side is brought down to `side` and a smaller picture keeps its size. For
    // 4000x3000 and side 320, k is 0.08 and the output is 320x240; source column 3999 maps to 3999
    // * 320 / 4000 = 319, the last one. The minimum of 1 matters for narrow pictures: 5000x3 at
    // side 100 would otherwise get a height of int(0.56) = 0.
    RowScaler(int w, int h, int side) : w_(w), h_(h) {
        const int longer = std::max(w, h);
        const double k = longer > side ? double(side) / longer : 1.0;
        ow_ = std::max(1, int(w * k + 0.5));
        oh_ = std::max(1, int(h * k + 0.5));
        out_ = platform::Picture::blank(ow_, oh_);
        sums_.assign(std::size_t(ow_) * 5, 0);
        column_.resize(std::size_t(w));
        for (int x = 0; x < w; ++x) column_[std::size_t(x)] = int(std::int64_t(x) * ow_ / w);
    }
    // One source row of RGBA (or RGB when `channels` is 3) pixels.
    void row(const unsigned char* p, int channels) {
        // With 3000 source rows and 240 output rows, source row 12 gives 0 and row 13 gives 1, so
        // the first output row averages 13 source rows. The change of `y` is what triggers the
        // flush of the finished row.
        const int y = int(std::int64_t(sy_) * oh_ / h_);
        if (y != row_) flush();
        row_ = y;
        for (int x = 0; x < w_; ++x, p += channels) {
            std::uint64_t* s = &sums_[std::size_t(column_[std::size_t(x)]) * 5];
            s[0] += p[0], s[1] += p[1], s[2] += p[2], s[3] += channels == 4 ? p[3] : 255, s[4] += 1;
        }
        ++sy_;
    }
    // No later source row arrives to push out the last output row, so it is flushed here. The
    // picture is moved out, which leaves the scaler used up.
    platform::Picture finish() {
        flush();
        return std::move(out_);
    }

private:
    // Divides each sum by its pixel count, rounding down (21 over 2 pixels gives 10), then clears
    // the sums for the next row. Before the first source row `row_` is -1 and nothing is written.
    void flush() {
        if (row_ < 0 || row_ >= oh_) return;
        for (int x = 0; x < ow_; ++x) {
            std::uint64_t* s = &sums_[std::size_t(x) * 5];
            if (s[4] == 0) continue;
            out_.at(x, row_) = {std::uint8_t(s[0] / s[4]), std::uint8_t(s[1] / s[4]), std::uint8_t(s[2] / s[4]),
                                std::uint8_t(s[3] / s[4])};
        }
        std::fill(sums_.begin(), sums_.end(), 0);
    }

    // `sy_` counts the source rows received; `row_` is the output row now being summed, or -1
    // before the first.
    int w_, h_, ow_ = 1, oh_ = 1, sy_ = 0, row_ = -1;
    platform::Picture out_;
    // Five values per output column: red, green, blue, alpha and the number of pixels added.
    std::vector<std::uint64_t> sums_;
    std::vector<int> column_;
};

// `at` is the number of bytes already consumed. `error` holds libpng's message, so that it can
// still be read after the jump back.
struct PngReader {
    const platform::Bytes* bytes;
    std::size_t at = 0;
    char error[200] = "";
};

// png_error does not return here, since pngFail jumps away, so the copy below runs only when `n`
// bytes are left.
void pngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (r->at + n > r->bytes->size()) png_error(png, "the picture ends early");
    std::memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
}

// libpng requires an error handler that never returns. The jump lands at the setjmp of the
// function that made `png`, after the message has been copied, cut to the buffer's size if need
// be.
void pngFail(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(r->error, sizeof r->error, "%s", message);
    png_longjmp(png, 1);
}

void pngWarn(png_structp, png_const_charp) {}

// A PNG read row by row. Interlaced pictures come in passes and are left to the whole-picture decoder.
std::optional<Result<platform::Picture>> decodePng(const platform::Bytes& bytes, int side, const std::string& path) {
    // What changes after setjmp lives behind a pointer that does not, so that a jump back leaves it defined.
    struct State {
        PngReader reader;
        std::unique_ptr<RowScaler> scaler;
        std::vector<unsigned char> row;
        bool interlaced = false;
    };
    // Owned from before the setjmp, so the reader, scaler and row buffer are released on the
    // normal return and after a jump alike.
    const auto state = std::make_unique<State>();
    state->reader.bytes = &bytes;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state->reader, pngFail, pngWarn);
    if (!png) return Result<platform::Picture>(Error{path + ": out of memory"});
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Result<platform::Picture>(Error{path + ": cannot decode picture: " + state->reader.error});
    }
    png_set_read_fn(png, &state->reader, pngRead);
    png_set_user_limits(png, 100000, 100000);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Raising the failure through libpng leads to the setjmp branch above, which frees the
    // structures and returns the message.
    if (std::int64_t(w) * h > kMaxPixels) png_error(png, "picture too large");
    state->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (!state->interlaced) {
        // These conversions turn palette, grey, 16-bit and alpha-less pictures into 8-bit RGBA,
        // the four bytes per pixel that the scaler is told to expect. They must be set before
        // png_read_update_info, which recomputes the row size used below.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        state->row.resize(png_get_rowbytes(png, info));
        if (state->row.size() < std::size_t(w) * 4) png_error(png, "unexpected row layout");
        state->scaler = std::make_unique<RowScaler>(int(w), int(h), side);
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, state->row.data(), nullptr);
            state->scaler->row(state->row.data(), 4);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    // An empty optional means "not handled here" and sends the caller to the whole-picture
    // decoder; a decoding failure is a filled optional holding an error.
    if (state->interlaced) return std::nullopt;
    return Result<platform::Picture>(state->scaler->finish());
}

// `manager` must stay the first member: libjpeg knows only its address, and jpegFail casts that
// address back to the whole struct.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char error[JMSG_LENGTH_MAX] = "";
};

void jpegFail(j_common_ptr info) {
    auto* f = reinterpret_cast<JpegFailure*>(info->err);
    info->err->format_message(info, f->error);
    std::longjmp(f->jump, 1);
}

// A JPEG read row by row, and already scaled down by the decoder by up to 8 where the side allows.
Result<platform::Picture> decodeJpeg(const platform::Bytes& bytes, int side, const std::string& path) {
    // What changes after setjmp lives behind a pointer that does not, so that a jump back leaves it defined.
    struct State {
        jpeg_decompress_struct info{};
        JpegFailure failure;
        std::unique_ptr<RowScaler> scaler;
        std::vector<unsigned char> row;
    };
    const auto state = std::make_unique<State>();
    jpeg_decompress_struct& info = state->info;
    info.err = jpeg_std_error(&state->failure.manager);
    state->failure.manager.error_exit = jpegFail;
    if (setjmp(state->failure.jump)) {
        jpeg_destroy_decompress(&info);
        return Error{path + ": cannot decode picture: " + state->failure.error};
    }
    jpeg_create_decompress(&info);
    // Set after jpeg_create_decompress, because that call creates the memory manager `mem` points
    // to.
    info.mem->max_memory_to_use = kMaxJpegMemory;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (std::int64_t(info.image_width) * info.image_height > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return Error{path + ": picture too large"};
    }
    const unsigned longer = std::max(info.image_width, info.image_height);
    info.scale_num = 1;
    info.scale_denom = 1;
    // Takes the largest reduction that still leaves the longer side at least `side`, so the scaler
    // never has to enlarge. For 4000 pixels and side 320, 4000 / 8 = 500 is enough and 8 is
    // chosen; for 2000, 250 is too small and 4 is chosen, leaving 500.
    for (unsigned d : {8u, 4u, 2u})
        if (longer / d >= unsigned(side)) {
            info.scale_denom = d;
            break;
        }
    // Three bytes per pixel are asked for, matching the row buffer and the channel count given to
    // the scaler, which then counts alpha as 255.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    state->row.resize(std::size_t(info.output_width) * 3);
    state->scaler = std::make_unique<RowScaler>(int(info.output_width), int(info.output_height), side);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {state->row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        state->scaler->row(state->row.data(), 3);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return state->scaler->finish();
}

// The whole picture at once, for what the row readers leave (interlaced PNG).
Result<platform::Picture> decodeWhole(const platform::Bytes& bytes, int side, const std::string& path) {
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max())) return Error{path + ": picture too large"};
    auto header = readPictureHeader(bytes);
    if (!header) return Error{path + ": " + header.error()};
    if (auto fits = fitsWholeDecoding(*header); !fits) return Error{path + ": " + fits.error()};
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n))
        return Error{path + ": " + stbi_failure_reason()};
    // The budget was checked against the header's dimensions, so the decoder must agree with them
    // before it allocates for its own.
    if (w != header->width || h != header->height) return Error{path + ": a damaged picture"};
    // The final 4 asks for RGBA whatever the file holds; `n` only reports the file's own channel
    // count.
    unsigned char* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!data) return Error{path + ": cannot decode picture: " + stbi_failure_reason()};
    RowScaler scaler(w, h, side);
    for (int y = 0; y < h; ++y) scaler.row(data + std::size_t(y) * std::size_t(w) * 4, 4);
    stbi_image_free(data);
    return scaler.finish();
}

Result<platform::Picture> decodeScaled(const platform::Bytes& bytes, int side, const std::string& path) {
    // The header says how large the picture is before the decoders see it; an interlaced PNG is decoded
    // whole, within the budget of a whole decoding.
    auto header = readPictureHeader(bytes);
    if (!header) return Error{path + ": " + header.error()};
    if (header->width * header->height > kMaxPixels) return Error{path + ": picture too large"};
    if (header->interlaced)
        if (auto fits = fitsWholeDecoding(*header); !fits) return Error{path + ": " + fits.error()};
    if (header->jpeg) return decodeJpeg(bytes, side, path);
    // An error from decodePng is returned as it is; only an empty optional goes on to decodeWhole.
    if (auto rows = decodePng(bytes, side, path)) return std::move(*rows);
    return decodeWhole(bytes, side, path);
}

void pngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<platform::Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

void pngFlush(png_structp) {}

// A small copy is a cache, made again whenever it is lost: it is compressed at zlib's fastest level, with
// the one row filter that costs least to choose.
bool encodeThumbnail(const platform::Picture& picture, platform::Bytes& out) {
    // The rows are handed to libpng below as plain bytes, which works only if each pixel takes
    // exactly four.
    static_assert(sizeof(platform::Rgba) == 4, "pixels are RGBA bytes");
    struct State {
        PngReader errors;  // only its message buffer
    };
    const auto state = std::make_unique<State>();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state->errors, pngFail, pngWarn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Compressed data is appended to `out` as it is produced, so after a failure `out` may hold
    // part of a file and must not be used.
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&picture.at(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Written under a temporary name and renamed, so that a half-written copy is never read.
void writeThumbnail(const std::string& path, const platform::Picture& picture) {
    platform::Bytes png;
    if (picture.width <= 0 || picture.height <= 0 || !encodeThumbnail(picture, png)) return;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The file layer's temporary name (".tmp-XXXXXX"): a copy cut short is never listed or backed up, and
    // goes at the next start.
    std::string temp = fs::path(path).parent_path().string() + "/.tmp-XXXXXX";
    // mkstemp replaces the X's in `temp` with the name it created. The file lies in the folder of
    // its final name, so the rename stays within one file system.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return;
    bool written = true;
    // A write may take only part of the data: if 4096 of 10000 bytes go out, the next one starts
    // at 4096 with 5904 left. An interrupted write is repeated from the same place.
    for (std::size_t done = 0; written && done < png.size();) {
        const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) written = false;
        else done += std::size_t(n);
    }
    // Some file systems report a failed write only on close, so its result counts too.
    if (::close(fd) != 0) written = false;
    if (!written) {
        fs::remove(temp, ec);
        return;
    }
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
}

}  // namespace

// The side is part of the name, so copies of several sizes can exist together: "/p/a.jpg" at 320
// becomes "/p/.miniaturas/a.jpg-320.png". `forget` relies on this form.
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
        // Equal times count as up to date. If either time cannot be read, the stored copy is not
        // used and the photo is decoded.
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
    // The encoded photo is no longer needed, and its memory is released before the PNG encoder
    // fills a buffer of its own.
    bytes->clear();
    bytes->shrink_to_fit();
    writeThumbnail(thumb, *scaled);
    return platform::PictureHandle(std::make_shared<platform::Picture>(std::move(*scaled)));
}

// At least one maker is allowed; with zero, `load` would queue jobs and never start a task for
// them.
ThumbnailLoader::ThumbnailLoader(platform::Tasks& tasks, int atOnce) : tasks_(tasks), atOnce_(std::max(1, atOnce)) {}

ThumbnailLoader::~ThumbnailLoader() {
    // Emptying the queue first leaves a running maker no further job after its present one. The
    // tasks are dropped next, since their completion callbacks use `this`.
    cancelAll();
    for (platform::Tasks::Id id : tasksRunning_) tasks_.drop(id);
    if (backgroundTask_) tasks_.drop(*backgroundTask_);
}

void ThumbnailLoader::load(const std::string& path, int side,
                           std::function<void(Result<platform::PictureHandle>)> done) {
    {
        std::lock_guard lock(shared_->mutex);
        // The job carries the present generation, by which its answer is later recognised as still
        // wanted. With `atOnce_` at 2, a third request made while two makers run is only queued,
        // and one of them picks it up.
        shared_->jobs.push_back({path, std::max(1, side), std::move(done), shared_->generation});
        if (shared_->makers >= atOnce_) return;
        ++shared_->makers;
    }
    // The id is known only once `run` has returned, so the completion callback reaches it through
    // a shared holder.
    auto id = std::make_shared<platform::Tasks::Id>(0);
    *id = tasks_.run([shared = shared_] { makeWaiting(*shared); },
                     [this, id] { std::erase(tasksRunning_, *id); });
    tasksRunning_.push_back(*id);
}

void ThumbnailLoader::makeWaiting(Shared& shared) {
    for (;;) {
        Job job;
        {
            std::lock_guard lock(shared.mutex);
            // The empty check and the lowering of `makers` share one lock, as do the push and the
            // count check in `load`. A job can therefore not be queued behind a maker that has
            // already decided to leave.
            if (shared.jobs.empty()) {
                --shared.makers;
                return;
            }
            job = std::move(shared.jobs.front());
            shared.jobs.pop_front();
            ++shared.making;
        }
        // Decoding runs without the lock, so other makers and the loader's methods are not held
        // up; `making` shows that a picture is under way.
        auto result = make(job.path, job.side);
        std::lock_guard lock(shared.mutex);
        --shared.making;
        if (job.generation == shared.generation)
            shared.answers.push_back({std::move(result), std::move(job.done), job.generation});
    }
}

void ThumbnailLoader::cancelAll() {
    // Declared before the lock, so that the swapped-out jobs and their callbacks are destroyed
    // after the mutex is released.
    std::deque<Job> jobs;
    std::deque<Answer> answers;
    std::lock_guard lock(shared_->mutex);
    ++shared_->generation;
    jobs.swap(shared_->jobs);
    answers.swap(shared_->answers);
    shared_->background.clear();
}

// Replaces the waiting list rather than adding to it. Nothing starts here; the next suitable
// `pump` does that.
void ThumbnailLoader::prepare(std::vector<std::string> paths, int side) {
    std::lock_guard lock(shared_->mutex);
    shared_->background.assign(std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    shared_->backgroundSide = std::max(1, side);
}

std::size_t ThumbnailLoader::preparing() const {
    std::lock_guard lock(shared_->mutex);
    // A photo taken from the list still counts until it is done: of three, one in progress leaves
    // 2 + 1 = 3.
    return shared_->background.size() + shared_->backgroundBatch;
}

// Photos made by one background task before it ends and the next is started (a screen that goes, or a
// picture asked for, waits at most for the one being made).
constexpr std::size_t kPreparedAtOnce = 4;

// Ten photos with no interruption take three tasks, of 4, 4 and 2. The conditions are checked
// before each photo, so a batch can stop early and leave the rest in the list.
void ThumbnailLoader::prepareSome(Shared& shared, unsigned generation) {
    for (std::size_t made = 0; made < kPreparedAtOnce; ++made) {
        std::string path;
        int side = 0;
        {
            std::lock_guard lock(shared.mutex);
            // A picture asked for, a screen gone or a new list: this batch ends here.
            if (shared.generation != generation || !shared.jobs.empty() || shared.making > 0 ||
                shared.background.empty())
                return;
            path = std::move(shared.background.front());
            shared.background.pop_front();
            side = shared.backgroundSide;
            ++shared.backgroundBatch;
        }
        // Only the file is wanted: a copy newer than its photo is left as it is.
        std::error_code ec, tec;
        const auto photoTime = fs::last_write_time(path, ec);
        const auto thumbTime = fs::last_write_time(thumbnailPath(path, side), tec);
        // A missing copy sets `tec` and leads to a new one. A missing photo sets `ec`; `make` then
        // returns an error, which is dropped because no one waits for it.
        if (ec || tec || thumbTime < photoTime) (void)make(path, side);
        std::lock_guard lock(shared.mutex);
        --shared.backgroundBatch;
    }
}

void ThumbnailLoader::startBackground() {
    if (backgroundTask_) return;
    unsigned generation = 0;
    {
        std::lock_guard lock(shared_->mutex);
        // Requests come first: no background work begins while one is queued, being made or
        // waiting to be delivered.
        if (shared_->background.empty() || !shared_->jobs.empty() || shared_->making > 0 || shared_->makers > 0 ||
            !shared_->answers.empty())
            return;
        generation = shared_->generation;
    }
    backgroundTask_ = tasks_.run([shared = shared_, generation] { prepareSome(*shared, generation); },
                                 [this] { backgroundTask_.reset(); });
}

void ThumbnailLoader::cancel(const std::string& path, int side) {
    std::deque<Job> dropped;
    std::lock_guard lock(shared_->mutex);
    // The same clamp as in `load`, since the stored side is compared. Only waiting jobs are
    // removed, duplicates included; one already being made is still answered.
    const int wanted = std::max(1, side);
    for (auto it = shared_->jobs.begin(); it != shared_->jobs.end();) {
        if (it->path == path && it->side == wanted) {
            dropped.push_back(std::move(*it));
            it = shared_->jobs.erase(it);
        } else {
            ++it;
        }
    }
}

void ThumbnailLoader::forget(const std::string& path) {
    const fs::path p(path);
    const std::string prefix = p.filename().string() + "-";
    std::error_code ec;
    // If the folder cannot be opened, the error code leaves the iterator at its end and nothing is
    // removed.
    for (const auto& entry : fs::directory_iterator(p.parent_path() / kThumbnailFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) fs::remove(entry.path(), ec);
    }
}

void ThumbnailLoader::pump() {
    std::deque<Answer> ready;
    {
        std::lock_guard lock(shared_->mutex);
        // The answers are taken out in one step and the callbacks run without the lock, so a
        // callback may itself call `load`, `cancel` or `cancelAll`, which lock the same mutex.
        ready.swap(shared_->answers);
    }
    for (Answer& a : ready) {
        {
            std::lock_guard lock(shared_->mutex);
            if (a.generation != shared_->generation) continue;  // cancelled by an earlier answer's caller
        }
        ++answered_;
        if (a.done) a.done(std::move(a.result));
    }
    // Comes last, so that requests made by the callbacks above hold back the background work.
    startBackground();
}

bool ThumbnailLoader::busy() const {
    std::lock_guard lock(shared_->mutex);
    // Paths still waiting from `prepare` do not count as busy, only a background task already
    // started; `preparing` reports the waiting ones.
    return shared_->making > 0 || !shared_->jobs.empty() || !shared_->answers.empty() || backgroundTask_;
}

}  // namespace quorane::backend
