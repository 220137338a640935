// The file layer's streams, listings, temporary folders and folder swaps, on a real folder: a stream that
// is not committed leaves the old file; a swap cut short at any step is put right by the recovery.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "backends/common/posix_files.h"
#include "platform/temp_folder.h"
#include "record_test_support.h"

namespace quorane {
namespace {

namespace fs = std::filesystem;
using records_test::ScratchDir;

// The span views the string's own storage and copies nothing. A literal passed as an argument
// becomes a temporary string that lives to the end of the full expression, long enough for the
// write it is handed to; a span kept in a variable would dangle.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A failed read comes back as its error text in angle brackets, so a comparison with the expected
// contents fails with the cause printed beside it.
std::string textOf(const platform::Files& files, const std::string& path) {
    auto bytes = files.readAll(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<" + bytes.error() + ">";
}

// A backend that serves only the required operations, so that every other one is the interface's own.
class PlainFiles final : public platform::Files {
public:
    explicit PlainFiles(platform::Files& inner) : inner_(inner) {}
    std::string dataPath() const override { return inner_.dataPath(); }
    bool exists(const std::string& p) const override { return inner_.exists(p); }
    bool dirExists(const std::string& p) const override { return inner_.dirExists(p); }
    Result<void> createDir(const std::string& p) override { return inner_.createDir(p); }
    Result<platform::Bytes> readAll(const std::string& p) const override { return inner_.readAll(p); }
    Result<void> writeAll(const std::string& p, std::span<const std::uint8_t> b) override {
        return inner_.writeAll(p, b);
    }
    Result<void> remove(const std::string& p) override { return inner_.remove(p); }
    Result<void> rename(const std::string& a, const std::string& b) override { return inner_.rename(a, b); }
    std::vector<std::string> listFiles(const std::string& d) const override { return inner_.listFiles(d); }

private:
    // Held by reference: the wrapped backend must outlive this object, so the tests declare it
    // first.
    platform::Files& inner_;
};

TEST(FileLayer, AStreamReplacesTheFileOnlyWhenCommitted) {
    ScratchDir dir;
    backend::PosixFiles posix(dir.path());
    PlainFiles plain(posix);
    // The same steps run on the POSIX backend and on the interface's own streams, which have just
    // the forwarded operations to build on. Each round must leave the folder empty, because the
    // listings below expect exactly one name.
    for (platform::Files* files : std::vector<platform::Files*>{&posix, &plain}) {
        const std::string p = dir.path() + "/Notas.dat";
        ASSERT_TRUE(files->writeAll(p, bytesOf("old")).ok());
        {
            // Abandoned halfway: the old file stays, and nothing of the new one is left.
            auto out = files->openWrite(p);
            ASSERT_TRUE(out) << out.error();
            ASSERT_TRUE((*out)->write(bytesOf("new, ")).ok());
            // What was written so far must not be visible at the path while the stream is still
            // open.
            EXPECT_EQ(textOf(*files, p), "old");
        }
        EXPECT_EQ(textOf(*files, p), "old");
        // The stream was destroyed at the end of the scope without a commit; the exact listing
        // also catches a partial copy left under another name.
        EXPECT_EQ(dir.names(), std::vector<std::string>{"Notas.dat"});

        auto out = files->openWrite(p);
        ASSERT_TRUE(out) << out.error();
        ASSERT_TRUE((*out)->write(bytesOf("new, ")).ok());
        ASSERT_TRUE((*out)->write(bytesOf("whole")).ok());
        ASSERT_TRUE((*out)->commit().ok());
        EXPECT_EQ(textOf(*files, p), "new, whole");
        EXPECT_FALSE((*out)->write(bytesOf("more")).ok());  // a committed stream takes no more
        EXPECT_FALSE((*out)->commit().ok());
        // Destroys the stream after its commit. The cleanup that discards an abandoned stream must
        // not touch the file now in place, which the next two checks confirm.
        out->reset();
        EXPECT_EQ(textOf(*files, p), "new, whole");
        EXPECT_EQ(dir.names(), std::vector<std::string>{"Notas.dat"});

        // A folder at the path is never written over.
        ASSERT_TRUE(files->createDir(dir.path() + "/folder.dat").ok());
        EXPECT_FALSE(files->openWrite(dir.path() + "/folder.dat").ok());
        // Both the folder and the file have to go, or the second round's listings would find more
        // than Notas.dat.
        ASSERT_TRUE(posix.removeTree(dir.path() + "/folder.dat").ok());
        ASSERT_TRUE(files->remove(p).ok());
    }
}

TEST(FileLayer, AReadStreamReadsInPiecesAndMovesWithinTheFile) {
    ScratchDir dir;
    backend::PosixFiles posix(dir.path());
    PlainFiles plain(posix);
    const std::string p = dir.path() + "/a.txt";
    ASSERT_TRUE(posix.writeAll(p, bytesOf("0123456789")).ok());
    for (const platform::Files* files : std::vector<const platform::Files*>{&posix, &plain}) {
        auto in = files->openRead(p);
        ASSERT_TRUE(in) << in.error();
        EXPECT_EQ((*in)->size(), 10u);
        // Smaller than the ten bytes of the file, so one read cannot take it whole. The loop
        // accepts pieces of whatever length, for example 4, 4 and 2, and a count of 0 means the
        // end, not an error.
        std::uint8_t buffer[4];
        std::string got;
        for (;;) {
            auto n = (*in)->read(buffer);
            ASSERT_TRUE(n) << n.error();
            if (*n == 0) break;
            got.append(reinterpret_cast<const char*>(buffer), *n);
        }
        EXPECT_EQ(got, "0123456789");
        // Moves back from the end of the file. From 7 only three bytes remain, so the read returns
        // 3 although the buffer takes 4, and the buffer's last byte is not part of the answer.
        ASSERT_TRUE((*in)->seek(7).ok());
        EXPECT_EQ((*in)->read(buffer).value(), 3u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), 3), "789");
        // One past the size of 10 is an error, not a move to the end.
        EXPECT_FALSE((*in)->seek(11).ok());
        EXPECT_FALSE(files->openRead(dir.path() + "/missing").ok());
    }
}

TEST(FileLayer, ListingsTemporaryFoldersAndPaths) {
    ScratchDir dir;
    backend::PosixFiles files(dir.path());
    // Makes the missing parent Fotos as well.
    ASSERT_TRUE(files.createDir(dir.path() + "/Fotos/Livro").ok());
    ASSERT_TRUE(files.writeAll(dir.path() + "/Fotos/Livro/a.jpg", bytesOf("jpeg")).ok());
    ASSERT_TRUE(files.writeAll(dir.path() + "/Notas.dat", bytesOf("notes")).ok());
    // Named like the temporary copy of an unfinished write. It is on the disk but must be absent
    // from the tree expected below.
    ASSERT_TRUE(files.writeAll(dir.path() + "/.tmp-Ab12Cd", bytesOf("partial")).ok());
    // Points at a real folder outside the scratch folder, so a listing that followed links would
    // bring in foreign entries.
    fs::create_symlink("/etc", dir.path() + "/link");

    auto tree = files.listTree(dir.path());
    ASSERT_TRUE(tree) << tree.error();
    std::vector<std::string> seen;
    for (const auto& e : *tree)
        seen.push_back(e.name + ":" + std::to_string(int(e.kind)) + ":" + std::to_string(e.size));
    using K = platform::FileKind;
    // Names are relative to the listed folder and sorted, a folder before its contents. Files give
    // their length in bytes, 4 for "jpeg" and 5 for "notes"; folders and links give 0.
    EXPECT_EQ(seen, (std::vector<std::string>{"Fotos:" + std::to_string(int(K::Folder)) + ":0",
                                              "Fotos/Livro:" + std::to_string(int(K::Folder)) + ":0",
                                              "Fotos/Livro/a.jpg:" + std::to_string(int(K::File)) + ":4",
                                              "Notas.dat:" + std::to_string(int(K::File)) + ":5",
                                              "link:" + std::to_string(int(K::Link)) + ":0"}));
    // Describes the link itself, not the folder it leads to.
    EXPECT_EQ(files.info(dir.path() + "/link").kind, K::Link);
    EXPECT_EQ(files.info(dir.path() + "/none").kind, K::Missing);
    // A file given as the root is an error, not an empty tree.
    EXPECT_FALSE(files.listTree(dir.path() + "/Notas.dat").ok());

    // Removing a tree removes a link, never what it points to.
    ASSERT_TRUE(files.removeTree(dir.path() + "/link").ok());
    EXPECT_TRUE(fs::is_directory("/etc"));
    ASSERT_TRUE(files.removeTree(dir.path() + "/Fotos").ok());
    EXPECT_FALSE(files.dirExists(dir.path() + "/Fotos"));
    EXPECT_TRUE(files.removeTree(dir.path() + "/Fotos").ok());  // nothing left to remove

    // Keeps the path beyond the inner scope, so that the folder's removal by the destructor can be
    // checked.
    std::string made;
    {
        platform::TempFolder temp(files, "quorane-test");
        ASSERT_FALSE(temp.path().empty()) << temp.error();
        made = temp.path();
        // rfind with position 0 returns 0 only when the name starts with the prefix; what follows
        // the dash is left open.
        EXPECT_EQ(fs::path(made).filename().string().rfind("quorane-test-", 0), 0u) << made;
        // Nested contents make the destructor remove a whole tree, not just an empty folder.
        ASSERT_TRUE(files.createDir(made + "/a/b").ok());
        ASSERT_TRUE(files.writeAll(made + "/a/b/c", bytesOf("x")).ok());
    }
    EXPECT_FALSE(fs::exists(made));
    // A prefix that would lead out of the temporary location is refused, and the refusal is read
    // from error().
    EXPECT_FALSE(platform::TempFolder(files, "../escape").error().empty());

    // The doubled slash, the "." and the trailing slash drop out, and ".." takes "c" with it.
    EXPECT_EQ(files.fullPath("/a//b/./c/../d/"), "/a/b/d");
    // A relative path starts from the process's current folder, not from the data folder given to
    // the backend.
    EXPECT_EQ(files.fullPath("x/y"), (fs::current_path() / "x/y").string());
}

// Stops a swap at one of its steps, as a crash there would (nothing after the step runs).
struct CutShort : std::runtime_error {
    // A type of its own lets EXPECT_THROW tell the planned stop from any other exception.
    CutShort() : std::runtime_error("cut short") {}
};

TEST(FileLayer, AFolderSwapCutShortAtAnyStepIsRecovered) {
    ScratchDir dir;
    backend::PosixFiles files(dir.path());
    const std::string from = dir.path() + "/data.new", to = dir.path() + "/data", aside = dir.path() + "/data.old";
    // Clears what the previous round left and builds both folders anew. It does not clear the
    // folder set aside, so each round has to end without one. An ASSERT in here leaves only the
    // lambda: the failure is recorded, but the test goes on.
    auto prepare = [&] {
        ASSERT_TRUE(files.removeTree(from).ok());
        ASSERT_TRUE(files.removeTree(to).ok());
        ASSERT_TRUE(files.createDir(from + "/Fotos").ok());
        ASSERT_TRUE(files.createDir(to).ok());
        ASSERT_TRUE(files.writeAll(from + "/Notas.dat", bytesOf("new")).ok());
        ASSERT_TRUE(files.writeAll(to + "/Notas.dat", bytesOf("old")).ok());
        // Has no counterpart in the new folder, so a swap that merged the two instead of replacing
        // one would show it.
        ASSERT_TRUE(files.writeAll(to + "/later.txt", bytesOf("only in the old")).ok());
    };
    // A folder that cannot be listed gives an empty list, which then fails the comparison.
    auto names = [&](const std::string& folder) {
        std::vector<std::string> out;
        if (auto tree = files.listTree(folder))
            for (const auto& e : *tree) out.push_back(e.name);
        return out;
    };
    struct Case {
        const char* what;
        std::optional<platform::SwapStep> stop;  // none: stopped before the first move
        platform::SwapRecovery recovery;
        const char* notes;  // what data/Notas.dat holds afterwards
    };
    // Until the new folder is in place the recovery goes back to the old one, even though data.new
    // is complete; once it is in, the recovery goes forward.
    const std::vector<Case> cases = {
        {"before the first move", std::nullopt, platform::SwapRecovery::Abandoned, "old"},
        {"between the moves", platform::SwapStep::MovedAside, platform::SwapRecovery::PutBack, "old"},
        {"after the new folder is in", platform::SwapStep::MovedIn, platform::SwapRecovery::Completed, "new"},
    };
    for (const Case& c : cases) {
        prepare();
        // Without a step no swap is started: both folders stand as prepared, and the recovery has
        // to drop the new one.
        if (c.stop) {
            EXPECT_THROW(files.swapFolder(from, to, aside,
                                          [&](platform::SwapStep s) {
                                              if (s == *c.stop) throw CutShort();
                                          }),
                         CutShort)
                << c.what;
        }
        auto recovered = files.recoverFolderSwap(from, to, aside);
        ASSERT_TRUE(recovered) << c.what << ": " << recovered.error();
        EXPECT_EQ(*recovered, c.recovery) << c.what;
        EXPECT_EQ(textOf(files, to + "/Notas.dat"), c.notes) << c.what;
        // Comparing through std::string compares the text, not the pointers. Uppercase sorts
        // first, hence Notas.dat before later.txt.
        EXPECT_EQ(names(to), std::string(c.notes) == "old" ? (std::vector<std::string>{"Notas.dat", "later.txt"})
                                                           : (std::vector<std::string>{"Fotos", "Notas.dat"}))
            << c.what;
        EXPECT_FALSE(fs::exists(from)) << c.what;
        EXPECT_FALSE(fs::exists(aside)) << c.what;
        // A second recovery must find nothing left to do.
        EXPECT_EQ(files.recoverFolderSwap(from, to, aside).value(), platform::SwapRecovery::Nothing) << c.what;
    }

    // A whole swap, into a place where nothing was yet, then over it.
    prepare();
    // With no old folder there is nothing to set aside, and the swap must still succeed.
    ASSERT_TRUE(files.removeTree(to).ok());
    ASSERT_TRUE(files.swapFolder(from, to, aside).ok());
    EXPECT_EQ(textOf(files, to + "/Notas.dat"), "new");
    prepare();
    ASSERT_TRUE(files.swapFolder(from, to, aside).ok());
    EXPECT_EQ(names(to), (std::vector<std::string>{"Fotos", "Notas.dat"}));
    EXPECT_FALSE(fs::exists(from));
    EXPECT_FALSE(fs::exists(aside));
    // Nothing to bring in: refused, the folder stays.
    EXPECT_FALSE(files.swapFolder(from, to, aside).ok());
    EXPECT_EQ(textOf(files, to + "/Notas.dat"), "new");
}

}  // namespace
}  // namespace quorane
