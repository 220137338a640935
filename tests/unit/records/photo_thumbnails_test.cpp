// Photos shown at their drawn size: PNG and JPEG read row by row and scaled, the small copy kept beside the
// photo and made again when it is older than the photo or unreadable.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backends/common/photo_thumbnails.h"
#include "backends/common/pool_tasks.h"
#include "backends/common/stb_pictures.h"

namespace quorane {
namespace {

namespace fs = std::filesystem;
using backend::ThumbnailLoader;

class PhotoThumbnailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "quorane-thumbs-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string write(const std::string& name, int w, int h, platform::Rgba colour, bool jpeg = false) {
        platform::Picture p = platform::Picture::blank(w, h);
        for (auto& px : p.pixels) px = colour;
        auto bytes = jpeg ? pictures_.encodeJpeg(p, 95) : pictures_.encodePng(p);
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        return path;
    }
    std::string dir_;
    backend::StbPictures pictures_;
};

TEST_F(PhotoThumbnailsTest, ScaledToTheSideTheyAreDrawnAt) {
    struct Case {
        const char* name;
        int w, h, side, ow, oh;
        bool jpeg;
    } cases[] = {
        {"a.jpg", 400, 300, 160, 160, 120, false},   // PNG bytes under a ".jpg" name
        {"b.jpg", 300, 400, 160, 120, 160, true},    // a real JPEG
        {"c.jpg", 3000, 3000, 160, 160, 160, true},  // scaled by the decoder, then to the side
        {"d.jpg", 100, 80, 160, 100, 80, false},     // never enlarged
    };
    for (const Case& c : cases) {
        const std::string path = write(c.name, c.w, c.h, {200, 40, 90, 255}, c.jpeg);
        auto made = ThumbnailLoader::make(path, c.side);
        ASSERT_TRUE(made.ok()) << c.name << ": " << made.error();
        EXPECT_EQ((*made)->width, c.ow) << c.name;
        EXPECT_EQ((*made)->height, c.oh) << c.name;
        EXPECT_NEAR((*made)->at(c.ow / 2, c.oh / 2).r, 200, c.jpeg ? 4 : 0) << c.name;
        EXPECT_TRUE(fs::exists(ThumbnailLoader::thumbnailPath(path, c.side))) << c.name;
    }
}

TEST_F(PhotoThumbnailsTest, MissingOrGarbageIsAnError) {
    std::ofstream(dir_ + "/garbage.jpg") << "not a picture";
    const std::string truncated = write("cut.jpg", 200, 200, {1, 2, 3, 255});
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    for (const std::string name : {"none.jpg", "garbage.jpg", "cut.jpg"})
        EXPECT_FALSE(ThumbnailLoader::make(dir_ + "/" + name, 160).ok()) << name;
}

// The first bytes of a PNG: its signature and a header chunk (with its checksum) claiming `w` × `h`.
platform::Bytes pngHeader(std::uint32_t w, std::uint32_t h, int depth, int colourType, bool interlaced) {
    platform::Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(std::uint8_t(v >> shift));
    for (int v : {depth, colourType, 0, 0, interlaced ? 1 : 0}) b.push_back(std::uint8_t(v));
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 12; i < b.size(); ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFF;
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(std::uint8_t(crc >> shift));
    b.resize(b.size() + 64, 0);  // what would follow: not a picture's data
    return b;
}

// The first bytes of a baseline JPEG claiming `w` × `h`.
platform::Bytes jpegHeader(std::uint16_t w, std::uint16_t h) {
    platform::Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8};
    for (std::uint16_t v : {h, w}) {
        b.push_back(std::uint8_t(v >> 8));
        b.push_back(std::uint8_t(v));
    }
    for (int v : {1, 1, 0x11, 0}) b.push_back(std::uint8_t(v));
    b.resize(b.size() + 64, 0);
    return b;
}

// A picture is weighed by its header before anything is decoded: too many pixels, or a 16-bit or
// interlaced PNG whose whole decoding would take too much memory, is refused as too large, by the photo
// loader and by the picture decoder alike; a picture within the budget goes on to its (here missing) data.
TEST_F(PhotoThumbnailsTest, PicturesOverThePixelBudgetAreRefusedFromTheirHeader) {
    struct Case {
        const char* name;
        platform::Bytes bytes;
        bool tooLarge;
    };
    const std::vector<Case> cases = {
        {"wide.png", pngHeader(100000, 100000, 8, 6, false), true},
        {"rows.png", pngHeader(9000, 9000, 8, 2, false), true},
        {"deep-interlaced.png", pngHeader(4000, 4000, 16, 6, true), true},
        {"interlaced.png", pngHeader(5000, 5000, 8, 6, true), true},
        {"deep.png", pngHeader(5000, 5000, 16, 6, false), false},  // row by row for the photo loader
        {"small-interlaced.png", pngHeader(3000, 3000, 16, 6, true), false},
        {"huge.jpg", jpegHeader(65000, 65000), true},
        {"fine.jpg", jpegHeader(4000, 3000), false},
    };
    for (const Case& c : cases) {
        const std::string path = dir_ + "/" + c.name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        auto made = ThumbnailLoader::make(path, 160);
        ASSERT_FALSE(made.ok()) << c.name;
        EXPECT_EQ(made.error().find("too large") != std::string::npos, c.tooLarge) << c.name << ": " << made.error();
        auto decoded = pictures_.decode(c.bytes);
        ASSERT_FALSE(decoded.ok()) << c.name;
        // The decoder takes every picture whole: for it a 16-bit picture of 25 megapixels is too large too.
        const bool wholeTooLarge = c.tooLarge || std::string(c.name) == "deep.png";
        EXPECT_EQ(decoded.error().find("too large") != std::string::npos, wholeTooLarge)
            << c.name << ": " << decoded.error();
    }
    // A file of a size no photo has is not read at all.
    const std::string big = dir_ + "/big.jpg";
    std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(cases[7].bytes.data()), 80);
    fs::resize_file(big, 200u * 1024u * 1024u);  // sparse: no disk taken
    auto made = ThumbnailLoader::make(big, 160);
    ASSERT_FALSE(made.ok());
    EXPECT_NE(made.error().find("too large for a photo"), std::string::npos) << made.error();
}

// A photo replaced after its small copy was made, or a small copy that no longer decodes, is made again.
TEST_F(PhotoThumbnailsTest, AStaleOrDamagedCopyIsMadeAgain) {
    const std::string path = write("p.jpg", 320, 320, {10, 10, 10, 255});
    ASSERT_EQ((*ThumbnailLoader::make(path, 64))->at(0, 0).r, 10);
    write("p.jpg", 320, 320, {250, 10, 10, 255});
    const std::string thumb = ThumbnailLoader::thumbnailPath(path, 64);
    fs::last_write_time(thumb, fs::last_write_time(path) - std::chrono::seconds(5));
    EXPECT_EQ((*ThumbnailLoader::make(path, 64))->at(0, 0).r, 250);
    std::ofstream(thumb, std::ios::trunc) << "broken";
    EXPECT_EQ((*ThumbnailLoader::make(path, 64))->at(0, 0).r, 250);
}

// With workers, answers come only through pump(), on the caller's thread; a cancelled request never answers.
TEST_F(PhotoThumbnailsTest, AnswersArriveThroughPump) {
    const std::string path = write("q.jpg", 200, 100, {0, 0, 255, 255});
    backend::PoolTasks tasks(2);
    ThumbnailLoader loader(tasks, 2);
    int answered = 0, cancelledAnswers = 0;
    loader.load(path, 50, [&](Result<platform::PictureHandle>) { ++cancelledAnswers; });
    loader.cancelAll();
    for (int i = 0; i < 20; ++i) loader.load(path, 50, [&](Result<platform::PictureHandle> p) { answered += p.ok(); });
    while (loader.busy()) {
        tasks.pump();
        loader.pump();
    }
    EXPECT_EQ(answered, 20);
    EXPECT_EQ(cancelledAnswers, 0);
}

// The small copies a list prepares are made in the background with no answer; a picture asked for meanwhile
// is answered, and the pass goes on after it; a screen that goes drops what is left.
TEST_F(PhotoThumbnailsTest, SmallCopiesArePreparedInTheBackgroundAfterThePicturesAskedFor) {
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) paths.push_back(write("p" + std::to_string(i) + ".jpg", 300, 200, {9, 9, 9, 255}));
    const auto copies = [&] {
        int n = 0;
        for (const std::string& p : paths) n += fs::exists(ThumbnailLoader::thumbnailPath(p, 160));
        return n;
    };
    backend::PoolTasks tasks(2);
    {
        ThumbnailLoader loader(tasks, 1);
        loader.prepare(paths, 160);
        int answered = 0;
        const std::string asked = write("asked.jpg", 200, 100, {0, 0, 255, 255});
        loader.load(asked, 160, [&](Result<platform::PictureHandle> p) { answered += p.ok(); });
        while (loader.busy() || loader.preparing() > 0) {
            tasks.pump();
            loader.pump();
        }
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(copies(), 10);
        EXPECT_EQ(loader.answered(), 1u);  // the background gives no answers
    }
    for (const std::string& p : paths) fs::remove(ThumbnailLoader::thumbnailPath(p, 160));
    {
        ThumbnailLoader loader(tasks, 1);
        loader.prepare(paths, 160);
        loader.cancelAll();  // the screen went before the pass began
        for (int i = 0; i < 50; ++i) {
            tasks.pump();
            loader.pump();
        }
        EXPECT_FALSE(loader.busy());
        EXPECT_EQ(loader.preparing(), 0u);
        EXPECT_EQ(copies(), 0);
    }
}

}  // namespace
}  // namespace quorane
