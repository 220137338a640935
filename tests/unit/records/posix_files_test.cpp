// Files on a POSIX file system, and the stored-settings stores.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "backends/common/file_settings.h"
#include "backends/common/memory_settings.h"
#include "backends/common/posix_files.h"
#include "record_test_support.h"

namespace quorane {
namespace {

using records_test::MemoryLog;
using records_test::ScratchDir;

// Returns bytes of its own, which can be compared directly with what readAll gives. The braces
// pick the constructor from a range, since string iterators are not byte values.
platform::Bytes bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// The second text is shorter on purpose: written over the first without cutting the file, it would
// leave "secondversion, longer".
TEST(PosixFilesTest, ReplacesFilesWhole) {
    ScratchDir dir;
    backend::PosixFiles files(dir.path());
    const std::string p = dir.path() + "/Metas.dat";
    ASSERT_TRUE(files.writeAll(p, bytesOf("first version, longer")).ok());
    // A mode that a newly made file would hardly get by itself (0600 from mkstemp, 0644 under the
    // common umask), so the check below shows that the replacement took it from the old file.
    std::filesystem::permissions(p, std::filesystem::perms(0640));
    ASSERT_TRUE(files.writeAll(p, bytesOf("second")).ok());
    EXPECT_EQ(files.readAll(p).value(), bytesOf("second"));
    EXPECT_EQ(std::filesystem::status(p).permissions(), std::filesystem::perms(0640));  // kept
    EXPECT_EQ(dir.names(), std::vector<std::string>{"Metas.dat"});                      // no temporary left

    // Writing no bytes makes an empty file; it neither fails nor removes the file, as value()
    // needs a successful read.
    ASSERT_TRUE(files.writeAll(p, {}).ok());
    EXPECT_TRUE(files.readAll(p).value().empty());
}

// A failed write names its cause, for the message the user is shown.
TEST(PosixFilesTest, AFailedWriteNamesItsCause) {
    ScratchDir dir;
    backend::PosixFiles files(dir.path());
    // A folder under the name of a record file, so that the write meets the wrong kind of entry.
    ASSERT_TRUE(files.createDir(dir.path() + "/Notas.dat").ok());
    auto onFolder = files.writeAll(dir.path() + "/Notas.dat", bytesOf("x"));
    EXPECT_EQ(onFolder.fileError(), platform::FileError::IsFolder);
    EXPECT_TRUE(files.dirExists(dir.path() + "/Notas.dat"));
    // The stream is refused when it is opened, before a caller has written anything to it.
    auto streamOnFolder = files.openWrite(dir.path() + "/Notas.dat");
    EXPECT_EQ(streamOnFolder.fileError(), platform::FileError::IsFolder);
    // writeAll does not make missing parent folders; the cause then is the general one.
    auto missing = files.writeAll(dir.path() + "/missing/Livro.dat", bytesOf("x"));
    EXPECT_EQ(missing.fileError(), platform::FileError::Other);
}

TEST(PosixFilesTest, AFailedWriteLeavesTheOldFile) {
    ScratchDir dir;
    backend::PosixFiles files(dir.path());
    const std::string p = dir.path() + "/Livro.dat";
    ASSERT_TRUE(files.writeAll(p, bytesOf("old")).ok());
    // A folder where the file's temporary copy cannot be made: the write fails before touching the file.
    ASSERT_TRUE(files.createDir(dir.path() + "/locked").ok());
    const std::string locked = dir.path() + "/locked/Livro.dat";
    ASSERT_TRUE(files.writeAll(locked, bytesOf("old")).ok());
    // Without write permission on the folder no new entry can be made in it, although the file
    // itself stays writable. A write straight into the file would therefore succeed here; one that
    // needs a temporary copy beside it fails.
    std::filesystem::permissions(dir.path() + "/locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool enforced = !files.writeAll(locked, bytesOf("new")).ok();  // root ignores folder permissions
    // Given back before a check can end the test, because entries cannot be deleted from a folder
    // without write permission.
    std::filesystem::permissions(dir.path() + "/locked", std::filesystem::perms::owner_all);
    // Where permissions are not enforced the write went through and the file holds "new", so there
    // is nothing to compare.
    if (enforced) {
        EXPECT_EQ(files.readAll(locked).value(), bytesOf("old"));
    }
    EXPECT_FALSE(files.writeAll(dir.path() + "/missing/Livro.dat", bytesOf("x")).ok());
    EXPECT_EQ(files.readAll(p).value(), bytesOf("old"));
}

TEST(PosixFilesTest, WritesThroughLinksAndReplacesOnlyRegularFiles) {
    namespace fs = std::filesystem;
    ScratchDir dir;
    // The constructor makes the data folder, which is why the links below can be put straight into
    // it.
    backend::PosixFiles files(dir.path() + "/data");
    ASSERT_TRUE(files.createDir(dir.path() + "/elsewhere").ok());
    const std::string target = dir.path() + "/elsewhere/Notas.dat";
    ASSERT_TRUE(files.writeAll(target, bytesOf("old")).ok());
    // A relative target counts from the folder that holds the link, not from the process's current
    // folder.
    fs::create_symlink("../elsewhere/Notas.dat", dir.path() + "/data/Notas.dat");
    // Its target does not exist yet; the write through the link has to create it.
    fs::create_symlink(dir.path() + "/elsewhere/new.dat", dir.path() + "/data/dangling.dat");

    // A rename onto the link's own path would replace the link and leave the target old, so the
    // checks look at both: the link is still a link, and the target has the new bytes.
    ASSERT_TRUE(files.writeAll(dir.path() + "/data/Notas.dat", bytesOf("new")).ok());
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/data/Notas.dat"));
    EXPECT_EQ(files.readAll(target).value(), bytesOf("new"));
    ASSERT_TRUE(files.writeAll(dir.path() + "/data/dangling.dat", bytesOf("made")).ok());
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/data/dangling.dat"));
    EXPECT_EQ(files.readAll(dir.path() + "/elsewhere/new.dat").value(), bytesOf("made"));
    // The temporary copies lived in the target's folder and are gone.
    EXPECT_EQ(fs::directory_iterator(dir.path() + "/elsewhere")->path().filename().string().rfind(".tmp", 0),
              std::string::npos);

    // A folder, a pipe or a loop of links at the path is refused and stays what it was.
    ASSERT_TRUE(files.createDir(dir.path() + "/data/folder.dat").ok());
    // Opening a pipe for writing normally blocks until something opens it for reading, so its kind
    // has to be noticed before such an open.
    ASSERT_EQ(::mkfifo((dir.path() + "/data/pipe.dat").c_str(), 0600), 0);
    // A link to itself: following it never reaches a file, and the system reports an error
    // instead.
    fs::create_symlink("loop.dat", dir.path() + "/data/loop.dat");
    for (const char* name : {"/data/folder.dat", "/data/pipe.dat", "/data/loop.dat"}) {
        auto written = files.writeAll(dir.path() + name, bytesOf("x"));
        EXPECT_FALSE(written.ok()) << name;
    }
    EXPECT_TRUE(fs::is_directory(dir.path() + "/data/folder.dat"));
    EXPECT_TRUE(fs::is_fifo(dir.path() + "/data/pipe.dat"));
    // The superuser could rename a file over the device and take it from the whole system, so the
    // refusal must not depend on permissions.
    EXPECT_FALSE(files.writeAll("/dev/null", bytesOf("x")).ok());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A file that cannot be read is not replaced (the superuser reads everything, so only others can see it).
    const std::string locked = dir.path() + "/data/locked.dat";
    ASSERT_TRUE(files.writeAll(locked, bytesOf("unseen")).ok());
    // Replacing a file by rename needs permission on the folder, not on the file, so the system
    // alone would allow it; the refusal has to come from the writer.
    fs::permissions(locked, fs::perms::none);
    if (::geteuid() != 0) {
        EXPECT_FALSE(files.writeAll(locked, bytesOf("x")).ok());
    }
    // Reading is allowed again to compare the contents. They are "unseen" for the superuser too,
    // since the second write was skipped.
    fs::permissions(locked, fs::perms::owner_read);
    EXPECT_EQ(files.readAll(locked).value(), bytesOf("unseen"));
}

TEST(PosixFilesTest, TakesTheLongestNamesAndCleansUpInterruptedWrites) {
    namespace fs = std::filesystem;
    ScratchDir dir;
    backend::PosixFiles files(dir.path());
    // 251 letters and the 4 of ".mp3" reach the usual limit for one name. A temporary name formed
    // by adding to the target's name would be too long.
    const std::string longest = dir.path() + "/" + std::string(251, 's') + ".mp3";  // 255 bytes
    ASSERT_TRUE(files.writeAll(longest, bytesOf("sound")).ok());
    EXPECT_EQ(files.readAll(longest).value(), bytesOf("sound"));

    // What writes that a crash interrupted left behind, in this version's form and in the earlier ones (a
    // write beside its target, an import of the file copier), in the data folder and below; a temporary
    // file that is still being written stays.
    ASSERT_TRUE(files.createDir(dir.path() + "/Sons/Explorer").ok());
    // Kept in sorted order, because the sorted result is compared with it as it stands.
    const std::vector<std::string> stale = {dir.path() + "/.tmp-Ab12Cd", dir.path() + "/Sons/Explorer/.a.mp3.tmp-Xy34Zw",
                                            dir.path() + "/Sons/Explorer/.imp-Gh78Jk"};
    // Has the same form as the first stale name, so only its age can save it.
    const std::string fresh = dir.path() + "/.tmp-Qw56Er";
    for (const auto& p : stale) {
        ASSERT_TRUE(files.writeAll(p, bytesOf("partial")).ok());
        // Setting the time back an hour makes the file look abandoned; just written, it would
        // count as still in use.
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    ASSERT_TRUE(files.writeAll(fresh, bytesOf("partial")).ok());
    auto removed = files.removeStaleTemporaryFiles();
    // The order in which files are found is not part of what is promised.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, stale);
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(longest));
}

TEST(PosixFilesTest, FoldersAndListings) {
    ScratchDir dir;
    backend::PosixFiles files(dir.path() + "/data/");
    // The trailing slash is dropped, so a path made by adding "/name" has no doubled one.
    EXPECT_EQ(files.dataPath(), dir.path() + "/data");
    EXPECT_TRUE(files.dirExists(files.dataPath()));
    const std::string sounds = files.dataPath() + "/Sons/Explorer/";
    ASSERT_TRUE(files.createDir(sounds).ok());
    ASSERT_TRUE(files.createDir(sounds).ok());  // already there
    ASSERT_TRUE(files.writeAll(sounds + "b.mp3", bytesOf("b")).ok());
    // Written after b.mp3, so the listing below has to sort and cannot merely repeat the order of
    // creation.
    ASSERT_TRUE(files.writeAll(sounds + "a.mp3", bytesOf("a")).ok());
    ASSERT_TRUE(files.createDir(sounds + "sub").ok());
    // What a write interrupted by a crash leaves behind is not one of the folder's files.
    ASSERT_TRUE(files.writeAll(sounds + ".c.mp3.tmp-Ab12Cd", bytesOf("partial")).ok());
    ASSERT_TRUE(files.writeAll(sounds + ".imp-Ab12Cd", bytesOf("partial")).ok());
    const std::string base = files.dataPath() + "/Sons/Explorer";
    // Each path begins with the folder as the caller spelled it, and a trailing slash is not
    // doubled. The subfolder is left out.
    EXPECT_EQ(files.listFiles(sounds), (std::vector<std::string>{sounds + "a.mp3", sounds + "b.mp3"}));
    EXPECT_EQ(files.listFiles(base), (std::vector<std::string>{base + "/a.mp3", base + "/b.mp3"}));
    // A missing folder lists like an empty one, with no error to tell them apart.
    EXPECT_TRUE(files.listFiles(files.dataPath() + "/none").empty());

    EXPECT_TRUE(files.exists(sounds + "a.mp3"));
    // exists answers for files and dirExists for folders; neither accepts the other kind.
    EXPECT_FALSE(files.exists(sounds + "sub"));
    EXPECT_FALSE(files.dirExists(sounds + "a.mp3"));
    ASSERT_TRUE(files.rename(sounds + "a.mp3", sounds + "z.mp3").ok());
    // The source went with the first rename. A missing source is an error here, whereas removing a
    // missing file below succeeds.
    EXPECT_FALSE(files.rename(sounds + "a.mp3", sounds + "y.mp3").ok());
    ASSERT_TRUE(files.remove(sounds + "z.mp3").ok());
    EXPECT_TRUE(files.remove(sounds + "z.mp3").ok());  // nothing left to delete
    EXPECT_FALSE(files.exists(sounds + "z.mp3"));
    EXPECT_FALSE(files.readAll(sounds + "z.mp3").ok());
}

// --- Stored settings ----------------------------------------------------------------------------------

TEST(SettingsTest, AbsentKeysAndKeysOfAnotherType) {
    backend::MemorySettings s;
    EXPECT_FALSE(s.hasKey("countName"));
    EXPECT_EQ(s.getInt("countName"), 0);
    EXPECT_EQ(s.getFloat("MinutoOração"), 0.0f);
    EXPECT_EQ(s.getString("id[0]"), "");
    s.setString("x", "texto");
    EXPECT_TRUE(s.hasKey("x"));
    // A getter of another type does not convert; it answers as for an absent key, and hasKey tells
    // the two cases apart.
    EXPECT_EQ(s.getInt("x"), 0);
    s.setInt("x", 4);  // a key takes the type of its last value
    EXPECT_EQ(s.getInt("x"), 4);
    EXPECT_EQ(s.getString("x"), "");
    s.deleteKey("x");
    EXPECT_FALSE(s.hasKey("x"));
}

TEST(SettingsTest, AFileStoreKeepsItsKeysAcrossRuns) {
    ScratchDir dir;
    backend::PosixFiles files(dir.path());
    MemoryLog log;
    // Nothing else here makes the config folder, and writeAll does not make missing parents, so
    // the store has to.
    const std::string p = dir.path() + "/config/settings.json";
    {
        backend::FileSettings s(files, log, p);
        s.setInt("countName", -2);
        s.setFloat("MinutoOração", 12.25f);
        // JSON numbers cannot express NaN or infinity, so the store needs another form for them
        // that also keeps the sign.
        s.setFloat("nan", std::nanf(""));
        s.setFloat("inf", -INFINITY);
        s.setString("nome[0]", "Graças");
        s.setString("gone", "x");
        s.deleteKey("gone");
    }
    // The first store is gone by now, as after the end of a run, so these values can come only
    // from the file.
    backend::FileSettings s(files, log, p);
    EXPECT_EQ(s.getInt("countName"), -2);
    EXPECT_EQ(s.getFloat("MinutoOração"), 12.25f);
    // NaN is unequal even to itself, so EXPECT_EQ could not be used.
    EXPECT_TRUE(std::isnan(s.getFloat("nan")));
    EXPECT_EQ(s.getFloat("inf"), -INFINITY);
    EXPECT_EQ(s.getString("nome[0]"), "Graças");
    EXPECT_FALSE(s.hasKey("gone"));
    // Six keys were set and one deleted again.
    EXPECT_EQ(s.entries().size(), 5u);
    s.deleteAll();
    // A further store reads the file anew, which shows that the deletion reached the disk.
    EXPECT_TRUE(backend::FileSettings(files, log, p).entries().empty());
    // A settings file that does not exist yet is a normal start and logs nothing.
    EXPECT_TRUE(log.lines.empty());
}

TEST(SettingsTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    // In turn: no JSON at all, a number given as text, 2^32, which does not fit a 32-bit int, an
    // unknown type, a root that is not an object, and arrays nested a hundred deep where text
    // belongs.
    const std::vector<std::string> damaged = {
        "{ not json",
        R"({"a": {"type": "int", "value": "1"}})",
        R"({"a": {"type": "int", "value": 4294967296}})",
        R"({"a": {"type": "double", "value": 1}})",
        R"([1, 2])",
        R"({"a": {"type": "string", "value": )" + std::string(100, '[') + std::string(100, ']') + "}}",
    };
    for (const auto& text : damaged) {
        ScratchDir dir;
        backend::PosixFiles files(dir.path());
        MemoryLog log;
        const std::string p = dir.path() + "/settings.json";
        ASSERT_TRUE(files.writeAll(p, bytesOf(text)).ok());
        backend::FileSettings s(files, log, p);
        EXPECT_TRUE(s.entries().empty()) << text;
        EXPECT_EQ(log.lines.size(), 1u) << text;
        const auto names = dir.names();
        // The file was moved, not copied: its own name is free again.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind("settings.json.damaged-", 0), 0u) << names[0];
        s.setInt("k", 1);  // the next save makes a new file; the damaged one stays aside
        // Counted while the store still exists, so the setter itself must have saved.
        EXPECT_EQ(dir.names().size(), 2u);
    }
}

}  // namespace
}  // namespace quorane
