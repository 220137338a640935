// The copy of a picked file into the data folder: chunked, whole or not at all, and only from a regular file.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "backends/common/file_copier.h"

namespace quorane::backend {
namespace {

namespace fs = std::filesystem;

// A scratch directory named after the process id, so test processes running side by side don't
// share one. Two of these alive in the same process would share a path, and the first destroyed
// would empty the other. The destructor also runs when an ASSERT leaves the test early.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("quorane-copy-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before a copier opens it.
void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

Result<std::uint64_t> copy(const std::string& from, const std::string& to) {
    PosixFileCopier copier;
    platform::TaskProgress progress;
    return copier.copy(from, to, progress);
}

TEST(FileCopier, CopiesAFileOfSeveralChunksAndReplacesTheOldOne) {
    Folder f;
    std::string big(3 * PosixFileCopier::kChunk + 123, '\0');
    // The pattern repeats every 251 bytes (0, 138, 25, ...), so a chunk lost, repeated or swapped
    // shows up unless the shift is a multiple of 251. The extra 123 bytes make the last chunk a
    // partial one.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7919 % 251);
    put(f.path / "picked.mp3", big);
    put(f.path / "hino.mp3", "old");
    PosixFileCopier copier;
    platform::TaskProgress progress;
    const Result<std::uint64_t> copied =
        copier.copy((f.path / "picked.mp3").string(), (f.path / "hino.mp3").string(), progress);
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_EQ(*copied, big.size());
    EXPECT_EQ(progress.fraction(), 1.0);
    EXPECT_EQ(slurp(f.path / "hino.mp3"), big);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.path), fs::directory_iterator()), 2);
}

// Asked to stop, a copy of several chunks stops after the first and leaves the old file and no temporary one.
TEST(FileCopier, AStoppedCopyLeavesTheDestinationAsItWas) {
    Folder f;
    put(f.path / "picked.mp3", std::string(2 * PosixFileCopier::kChunk + 1, 'x'));
    put(f.path / "hino.mp3", "old");
    PosixFileCopier copier;
    platform::TaskProgress progress;
    // Requested before the copy starts, so the test needs no second thread or timing; it relies on
    // copy() not clearing the request on entry.
    progress.requestCancel();
    const Result<std::uint64_t> copied =
        copier.copy((f.path / "picked.mp3").string(), (f.path / "hino.mp3").string(), progress);
    ASSERT_FALSE(copied);
    EXPECT_NE(copied.error().find("cancelled"), std::string::npos);
    EXPECT_EQ(slurp(f.path / "hino.mp3"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(f.path), fs::directory_iterator()), 2);
}

TEST(FileCopier, RefusesWhatIsNotARegularFileAndLeavesTheDestination) {
    Folder f;
    fs::create_directories(f.path / "a folder.mp3");
    // A pipe with no writer blocks a plain open for reading, so a copier that opened it that way
    // would hang here instead of failing.
    ASSERT_EQ(::mkfifo((f.path / "pipe.mp3").c_str(), 0600), 0);
    put(f.path / "hino.mp3", "kept");
    for (const char* source : {"a folder.mp3", "pipe.mp3", "/dev/zero", "missing.mp3"}) {
        // Names with a leading slash are used as they stand; the others are looked up in the
        // scratch folder.
        const fs::path from = source[0] == '/' ? fs::path(source) : f.path / source;
        Result<std::uint64_t> r = copy(from.string(), (f.path / "hino.mp3").string());
        EXPECT_FALSE(r) << source;
        EXPECT_EQ(slurp(f.path / "hino.mp3"), "kept") << source;
    }
    // The three entries are the folder, the pipe and hino.mp3; missing.mp3 was never created, and
    // a fourth would be a leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.path), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace quorane::backend
