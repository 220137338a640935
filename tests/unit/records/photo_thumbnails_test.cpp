// Photos shown at their drawn size: PNG and JPEG read row by row and scaled, the small copy kept beside the
// photo and made again when it is older than the photo or unreadable.
#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace quorane
