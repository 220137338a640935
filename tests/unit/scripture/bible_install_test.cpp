// Bibles from a module repository, end to end: a repository served over HTTP on 127.0.0.1 by the test,
// built from the module library's packaged Spanish Bible (once under its own name, once as a Portuguese
// module), plus a repository that answers garbage, one that vanishes halfway through a download and a
// module whose data is broken.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include <archive.h>
#include <archive_entry.h>
#include <bzlib.h>
#include <lzma.h>
#include <signal.h>
#include <zlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../core/app_script.h"
#include "backends/common/lazy_module_repositories.h"
#include "backends/common/posix_files.h"
#include "backends/network/module_library_repositories.h"
#include "scripture/bible_import.h"
#include "scripture/bible_install.h"

namespace quorane {
namespace {

namespace fs = std::filesystem;

// The real file system, as the app's file layer serves it, and the module repositories reached through it.
backend::PosixFiles& diskFiles() {
    static backend::PosixFiles files("");
    return files;
}
platform::ModuleRepositories* repositories() {
    static backend::ModuleLibraryRepositories reached(diskFiles());
    return &reached;
}

// The same with short bounds, for the repositories that stall, stream without end or trickle: a second of
// stall, one megabyte of module list; the second one with a deadline shorter than a trickled download.
platform::ModuleRepositories* boundedRepositories(bool hurried) {
    static backend::ModuleLibraryRepositories reached(
        diskFiles(), backend::RepositoryLimits{.stallMillis = 1000, .catalogMillis = 20000, .downloadMillis = 20000,
                                               .catalogBytes = 1u << 20, .unpackedCatalogBytes = 4u << 20,
                                               .moduleBytes = 64u << 20});
    static backend::ModuleLibraryRepositories hurriedly(
        diskFiles(), backend::RepositoryLimits{.stallMillis = 1000, .catalogMillis = 1500, .downloadMillis = 1500});
    return hurried ? &hurriedly : &reached;
}

// The tests need this module installed under the system's module library; the repositories are
// made from its files.
const fs::path kLibrary = "/usr/share/sword";
const std::string kModule = "spaRV1909eb";

std::string slurp(const fs::path& p) {
    // A file that is not there reads as "", which SetUp() uses to tell that the server never wrote
    // its port.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

void packModuleList(const fs::path& root);

// A repository folder: mods.d/ with the configurations, mods.d.tar.gz, modules/texts/ztext/NAME/.
void makeRepository(const fs::path& root, bool brokenData) {
    const std::string conf = slurp(kLibrary / "mods.d" / (kModule + ".conf"));
    fs::create_directories(root / "mods.d");
    const auto data = kLibrary / "modules/texts/ztext" / kModule;
    auto addModule = [&](const std::string& name, const std::string& lang, const std::string& description) {
        std::string c = std::regex_replace(conf, std::regex("^\\[" + kModule + "\\]", std::regex::multiline), "[" + name + "]");
        c = std::regex_replace(c, std::regex("^Lang=.*$", std::regex::multiline), "Lang=" + lang);
        c = std::regex_replace(c, std::regex("^Description=.*$", std::regex::multiline), "Description=" + description);
        std::string lower = name;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        c = std::regex_replace(c, std::regex("^DataPath=.*$", std::regex::multiline),
                               "DataPath=./modules/texts/ztext/" + lower + "/");
        writeFile(root / "mods.d" / (lower + ".conf"), c);
        for (const auto& f : fs::directory_iterator(data)) {
            const fs::path to = root / "modules/texts/ztext" / lower / f.path().filename();
            fs::create_directories(to.parent_path());
            if (brokenData) writeFile(to, std::string(static_cast<std::size_t>(f.file_size()), '\x5a'));
            else fs::copy_file(f.path(), to);
        }
    };
    addModule(kModule, "es", "Reina Valera 1909");
    addModule("porTeste", "pt", "Bíblia de teste");
    packModuleList(root);
}

void packModuleList(const fs::path& root) {
    const std::string tar = "tar czf " + (root / "mods.d.tar.gz").string() + " -C " + root.string() + " mods.d";
    ASSERT_EQ(std::system(tar.c_str()), 0);
}

std::string lower(std::string s) {
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Enough ".." to climb from any temporary folder to the root, then down to `to`.
std::string climbTo(const fs::path& to) {
    std::string up = "./";
    for (int i = 0; i < 24; ++i) up += "../";
    return up + to.relative_path().string() + "/";
}

// Modules of `root` whose configurations name places outside the download's folder, all aimed at `victim`:
// a data path that climbs out, an absolute one, a file list of its own.
void addEscapingModules(const fs::path& root, const fs::path& victim) {
    const std::string conf = slurp(root / "mods.d/porteste.conf");
    const std::pair<std::string, std::string> modules[] = {
        {"escUp", "DataPath=" + climbTo(victim)},
        {"escAbs", "DataPath=" + victim.string() + "/"},
        {"escFile", "DataPath=./modules/texts/ztext/porteste/\nFile=" + climbTo(victim) + "keep.txt"},
    };
    for (const auto& [name, lines] : modules) {
        std::string c =
            std::regex_replace(conf, std::regex("^\\[porTeste\\]", std::regex::multiline), "[" + name + "]");
        c = std::regex_replace(c, std::regex("^DataPath=.*$", std::regex::multiline), lines);
        writeFile(root / "mods.d" / (lower(name) + ".conf"), c);
    }
    packModuleList(root);
}

// A module list whose archive holds, beside one good configuration, entries aimed at `victim`: a name that
// climbs out, an absolute name, a link and a write through it, a hard link, a name with ".." after mods.d/.
void packEscapingModuleList(const fs::path& root, const fs::path& victim) {
    struct Entry {
        std::string name, text;
        unsigned type = AE_IFREG;
        std::string link = {};
    };
    const std::string up = climbTo(victim);
    const std::vector<Entry> entries = {
        {"mods.d/porteste.conf", slurp(root / "mods.d/porteste.conf")},
        {up + "keep.txt", "overwritten"},
        {(victim / "abs.conf").string(), "overwritten"},
        {"mods.d/link.conf", "", AE_IFLNK, (victim / "keep.txt").string()},
        {"mods.d/link.conf", "overwritten"},
        {"mods.d/hard.conf", "", AE_IFREG, (victim / "keep.txt").string()},
        {"mods.d/../../../climb.conf", "overwritten"},
    };
    struct archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    ASSERT_EQ(archive_write_open_filename(a, (root / "mods.d.tar.gz").c_str()), ARCHIVE_OK);
    for (const Entry& e : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, 0644);
        if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.link.c_str());
        else if (!e.link.empty()) archive_entry_set_hardlink(entry, e.link.c_str());
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.text.size()));
        archive_write_header(a, entry);
        if (!e.text.empty()) archive_write_data(a, e.text.data(), e.text.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// Makes porTeste's Old Testament one compressed block that unpacks to `megabytes` of zeros (a few hundred
// kilobytes on the wire): a module no larger than its declared size whose text would fill the memory.
void packTextBomb(const fs::path& root, int megabytes) {
    const fs::path data = root / "modules/texts/ztext/porteste";
    std::string packed;
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    std::vector<unsigned char> zeros(1 << 20, 0), out(1 << 16);
    for (int i = 0; i < megabytes; ++i) {
        z.next_in = zeros.data();
        z.avail_in = uInt(zeros.size());
        const int flush = i + 1 == megabytes ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            packed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string index(12, '\0');
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) index[at + std::size_t(k)] = char(v >> (8 * k));
    };
    put(4, std::uint32_t(packed.size()));
    put(8, std::uint32_t(megabytes) << 20);
    writeFile(data / "ot.bzs", index);
    writeFile(data / "ot.bzz", packed);
}

// Compression of a block as the module library's compressors write them: a zlib stream, a bzip2 stream, an
// xz stream.
std::string packBlock(const std::string& kind, const std::string& text) {
    if (kind == "BZIP2") {
        std::string out(text.size() + text.size() / 100 + 1024, '\0');
        unsigned int n = unsigned(out.size());
        EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &n, const_cast<char*>(text.data()), unsigned(text.size()), 9, 0, 0),
                  BZ_OK);
        out.resize(n);
        return out;
    }
    if (kind == "XZ") {
        std::string out(lzma_stream_buffer_bound(text.size()), '\0');
        std::size_t n = 0;
        EXPECT_EQ(lzma_easy_buffer_encode(0, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(text.data()),
                                          text.size(), reinterpret_cast<uint8_t*>(out.data()), &n, out.size()),
                  LZMA_OK);
        out.resize(n);
        return out;
    }
    uLongf n = compressBound(uLong(text.size()));
    std::string out(n, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(text.data()),
                        uLong(text.size()), 9),
              Z_OK);
    out.resize(n);
    return out;
}

std::string unpackZlib(const std::string& packed, std::size_t size) {
    std::string out(size, '\0');
    uLongf n = uLongf(size);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(packed.data()),
                         uLong(packed.size())),
              Z_OK);
    out.resize(n);
    return out;
}

void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) s[at + std::size_t(k)] = char(v >> (8 * k));
}

std::uint32_t get32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | std::uint8_t(s[at + std::size_t(k)]);
    return v;
}

// Adds to the repository `root` a copy of porTeste named `name` whose configuration says `compressType` and
// whose blocks are compressed so (`compressType` as the library's compressors write it: "ZIP" in any case,
// "BZIP2", "XZ"; anything else keeps the zlib blocks). `bomb`: the Old Testament is one block that unpacks to
// that many megabytes of zeros. `claimed`: the first block's size in the index says that many bytes instead,
// and the data holds them (the configuration gives no size to download).
void addPackedModule(const fs::path& root, const std::string& name, const std::string& compressType, int bomb = 0,
                     std::uint32_t claimed = 0) {
    std::string conf = slurp(root / "mods.d/porteste.conf");
    conf = std::regex_replace(conf, std::regex("^\\[porTeste\\]", std::regex::multiline), "[" + name + "]");
    conf = std::regex_replace(conf, std::regex("^DataPath=.*$", std::regex::multiline),
                              "DataPath=./modules/texts/ztext/" + lower(name) + "/");
    conf = std::regex_replace(conf, std::regex("^CompressType=.*$", std::regex::multiline), "CompressType=" + compressType);
    if (claimed > 0) conf = std::regex_replace(conf, std::regex("^InstallSize=.*$", std::regex::multiline), "");
    writeFile(root / "mods.d" / (lower(name) + ".conf"), conf);
    std::string kind = compressType;
    for (char& c : kind) c = char(std::toupper(static_cast<unsigned char>(c)));
    const fs::path from = root / "modules/texts/ztext/porteste", to = root / "modules/texts/ztext" / lower(name);
    fs::create_directories(to);
    for (const auto& f : fs::directory_iterator(from)) fs::copy_file(f.path(), to / f.path().filename());
    for (const std::string part : {"ot", "nt"}) {
        const std::string index = slurp(from / (part + ".bzs")), data = slurp(from / (part + ".bzz"));
        std::string newIndex, newData;
        for (std::size_t at = 0; at + 12 <= index.size(); at += 12) {
            std::string text = unpackZlib(data.substr(get32(index, at), get32(index, at + 4)), get32(index, at + 8));
            if (bomb > 0 && part == "ot") text.assign(std::size_t(bomb) << 20, '\0');
            const std::string packed = packBlock(kind, text);
            std::string entry(12, '\0');
            put32(entry, 0, std::uint32_t(newData.size()));
            put32(entry, 4, claimed > 0 && at == 0 ? claimed : std::uint32_t(packed.size()));
            put32(entry, 8, std::uint32_t(text.size()));
            newIndex += entry;
            newData += packed;
            if (bomb > 0 && part == "ot") break;
        }
        if (claimed > newData.size() && part == "ot") newData.resize(claimed, '\0');
        writeFile(to / (part + ".bzs"), newIndex);
        writeFile(to / (part + ".bzz"), newData);
    }
    packModuleList(root);
}

// Adds to `root` an uncompressed module ("RawText4") named `name`: one short verse for every place, but the
// fifth place's entry in the index claims a verse of `claimed` bytes.
void addRawModule(const fs::path& root, const std::string& name, std::uint32_t claimed) {
    std::string conf = slurp(root / "mods.d/porteste.conf");
    conf = std::regex_replace(conf, std::regex("^\\[porTeste\\]", std::regex::multiline), "[" + name + "]");
    conf = std::regex_replace(conf, std::regex("^DataPath=.*$", std::regex::multiline),
                              "DataPath=./modules/texts/rawtext/" + lower(name) + "/");
    conf = std::regex_replace(conf, std::regex("^ModDrv=.*$", std::regex::multiline), "ModDrv=RawText4");
    for (const char* key : {"CompressType", "BlockType", "InstallSize"})
        conf = std::regex_replace(conf, std::regex(std::string("^") + key + "=.*$", std::regex::multiline), "");
    writeFile(root / "mods.d" / (lower(name) + ".conf"), conf);
    const std::string text = "No princípio criou Deus os céus e a terra.";
    for (const auto& [part, places] : {std::pair<std::string, int>{"ot", 24115}, {"nt", 8102}}) {
        std::string index;
        for (int i = 0; i < places; ++i) {
            std::string entry(8, '\0');
            put32(entry, 4, i == 4 ? claimed : std::uint32_t(text.size()));
            index += entry;
        }
        writeFile(root / "modules/texts/rawtext" / lower(name) / (part + ".vss"), index);
        writeFile(root / "modules/texts/rawtext" / lower(name) / part, text);
    }
    packModuleList(root);
}

// What a folder holds, by name.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ModuleRepository : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("quorane-repository-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        makeRepository(dir_ / "www/good", false);
        makeRepository(dir_ / "www/vanish", false);
        makeRepository(dir_ / "www/broken", true);
        makeRepository(dir_ / "www/slow", false);
        for (const char* hostile : {"stall", "endless", "stallfile", "endlessfile", "hugefile", "escape", "tarescape"})
            makeRepository(dir_ / "www" / hostile, false);
        addEscapingModules(dir_ / "www/escape", dir_ / "victim");
        packEscapingModuleList(dir_ / "www/tarescape", dir_ / "victim");
        makeRepository(dir_ / "www/bomb", false);
        packTextBomb(dir_ / "www/bomb", 200);
        const fs::path portFile = dir_ / "port";
        server_ = ::fork();
        if (server_ == 0) {
            const std::string script = QUORANE_TEST_DATA "/modules/serve_repository.py";
            ::execlp("python3", "python3", script.c_str(), (dir_ / "www").c_str(), portFile.c_str(), nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 800 && !fs::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        base_ = "http://127.0.0.1:" + slurp(portFile);
    }
    static void TearDownTestSuite() {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }
    void SetUp() override {
        ASSERT_NE(base_, "http://127.0.0.1:") << "the test repository did not start";
        user_ = dir_ / ("user-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(user_);
    }

    static inline fs::path dir_;
    static inline pid_t server_ = -1;
    static inline std::string base_;
    fs::path user_;
};

TEST_F(ModuleRepository, CatalogueListsTheBiblesWithTheirLanguages) {
    bible::Progress progress;
    auto modules = bible::fetchCatalog(repositories(), base_ + "/good", progress);
    ASSERT_TRUE(modules) << modules.error();
    ASSERT_EQ(modules->size(), 2u);
    bible::sortLanguageFirst(*modules, "pt");
    EXPECT_EQ(modules->at(0).name, "porTeste");
    EXPECT_EQ(modules->at(0).language, "pt");
    EXPECT_EQ(modules->at(0).description, "Bíblia de teste");
    EXPECT_EQ(modules->at(1).name, kModule);
    EXPECT_EQ(modules->at(1).language, "es");
}

// The app reaches the repositories through the network library, opened at the first call.
TEST_F(ModuleRepository, TheAppOpensTheNetworkLibraryAtTheFirstCall) {
    backend::LazyModuleRepositories lazy(diskFiles());
    bible::Progress progress;
    auto modules = bible::fetchCatalog(&lazy, base_ + "/good", progress);
    ASSERT_TRUE(modules) << modules.error();
    EXPECT_EQ(modules->size(), 2u);
}

TEST_F(ModuleRepository, InstallDownloadsConvertsAndInstalls) {
    // A temporary folder of this test's own, to see that the download leaves nothing behind.
    const fs::path tmp = user_ / "tmp";
    fs::create_directories(tmp);
    const std::string before = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    bible::Progress progress;
    auto read = bible::downloadBible(repositories(), base_ + "/good", "porTeste", progress);
    if (before.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", before.c_str(), 1);
    EXPECT_TRUE(fs::is_empty(tmp));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->language, "pt");
    EXPECT_EQ(read->title, "Bíblia de teste");
    auto done = bible::install(diskFiles(), read, user_.string());
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(done->report.at(1).substr(0, 29), "66 books, 1189 chapters, 3108");
    const std::string installed = slurp(user_ / "text/bible.xml");
    EXPECT_NE(installed.find("<bible title=\"Bíblia de teste\" lang=\"pt\">"), std::string::npos);
    EXPECT_NE(installed.find("<verse>EN el principio crió Dios los cielos y la tierra."), std::string::npos);
}

TEST_F(ModuleRepository, FailuresSayWhatWentWrongAndKeepTheInstalledBible) {
    writeFile(user_ / "text/bible.xml", "<bible>old</bible>");
    struct Case {
        std::string repository, module, says;
    };
    const std::vector<Case> cases = {
        {base_ + "/garbage", "porTeste", "sent no module list"},
        {base_ + "/vanish", "porTeste", "porTeste"},
        {base_ + "/broken", "porTeste", "porTeste"},
        {base_ + "/good", "porAusente", "offers no module porAusente"},
        {base_ + "/good", "../x", "not a module name"},
        {"http://127.0.0.1:1/none", "porTeste", "cannot be reached"},
        {"file:///etc", "porTeste", "not a repository address"},
    };
    for (const Case& c : cases) {
        bible::Progress progress;
        auto done = bible::install(diskFiles(), bible::downloadBible(repositories(), c.repository, c.module, progress),
                                   user_.string());
        ASSERT_FALSE(done) << c.repository;
        EXPECT_NE(done.error().find(c.says), std::string::npos) << c.repository << ": " << done.error();
        EXPECT_EQ(slurp(user_ / "text/bible.xml"), "<bible>old</bible>") << c.repository;
    }
}

// A temporary folder of the test's own while `run` runs: whatever the call leaves behind shows there.
template <typename Run>
auto withTemporaryFolder(const fs::path& tmp, Run&& run) {
    fs::create_directories(tmp);
    const std::string before = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    auto result = run();
    if (before.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", before.c_str(), 1);
    return result;
}

// Names from a repository that lead outside the download's folder (a module's data path, its file list,
// entries of the module list's archive) touch nothing there: what was there stays, nothing is added.
TEST_F(ModuleRepository, NamesLeadingOutsideTheDownloadFolderTouchNothing) {
    const fs::path victim = dir_ / "victim";
    struct Case {
        std::string module, says;
    };
    const std::vector<Case> cases = {
        {"escUp", "places its data outside"},
        {"escAbs", "places its data outside"},
        {"escFile", "names its files"},
    };
    for (const Case& c : cases) {
        fs::remove_all(victim);
        writeFile(victim / "keep.txt", "kept");
        bible::Progress progress;
        auto read = withTemporaryFolder(user_ / "tmp", [&] {
            return bible::downloadBible(repositories(), base_ + "/escape", c.module, progress);
        });
        ASSERT_FALSE(read) << c.module;
        EXPECT_NE(read.error().find(c.says), std::string::npos) << c.module << ": " << read.error();
        EXPECT_EQ(slurp(victim / "keep.txt"), "kept") << c.module;
        EXPECT_EQ(namesIn(victim), std::vector<std::string>{"keep.txt"}) << c.module;
        EXPECT_TRUE(fs::is_empty(user_ / "tmp")) << c.module;
    }
    // The good module beside them still installs.
    bible::Progress progress;
    auto good = bible::downloadBible(repositories(), base_ + "/escape", "porTeste", progress);
    EXPECT_TRUE(good) << good.error();

    // The archive's entries aimed outside are passed over; its one plain configuration is listed.
    fs::remove_all(victim);
    writeFile(victim / "keep.txt", "kept");
    auto modules = withTemporaryFolder(user_ / "tmp", [&] {
        return bible::fetchCatalog(repositories(), base_ + "/tarescape", progress);
    });
    ASSERT_TRUE(modules) << modules.error();
    ASSERT_EQ(modules->size(), 1u);
    EXPECT_EQ(modules->at(0).name, "porTeste");
    EXPECT_EQ(slurp(victim / "keep.txt"), "kept");
    EXPECT_EQ(namesIn(victim), std::vector<std::string>{"keep.txt"});
    EXPECT_FALSE(fs::exists(dir_ / "climb.conf"));
    EXPECT_TRUE(fs::is_empty(user_ / "tmp"));
}

// Repositories that stall, stream without end, announce an absurd size or trickle past the deadline: each
// transfer ends within its bounds (short ones here), says why, and leaves nothing behind.
TEST_F(ModuleRepository, TransfersEndWithinTheirBounds) {
    struct Case {
        std::string repository, module, says;  // no module: the catalogue
        bool hurried = false;
    };
    const std::vector<Case> cases = {
        {"/stall", "", "stopped sending for 1 s"},
        {"/endless", "", "sent more than expected"},
        {"/stallfile", "porTeste", "stopped sending for 1 s"},
        {"/endlessfile", "porTeste", "sent more than expected"},
        {"/hugefile", "porTeste", "sent more than expected"},
        {"/slow", "porTeste", "took longer than it may", true},
    };
    for (const Case& c : cases) {
        bible::Progress progress;
        const fs::path tmp = user_ / ("tmp" + c.repository);
        const std::string error = withTemporaryFolder(tmp, [&]() -> std::string {
            if (c.module.empty()) {
                auto modules = bible::fetchCatalog(boundedRepositories(c.hurried), base_ + c.repository, progress);
                return modules ? "" : modules.error();
            }
            auto read = bible::downloadBible(boundedRepositories(c.hurried), base_ + c.repository, c.module, progress);
            return read ? "" : read.error();
        });
        EXPECT_NE(error.find(c.says), std::string::npos) << c.repository << ": " << error;
        EXPECT_TRUE(fs::is_empty(tmp)) << c.repository;
    }
}

// A module whose compressed text unpacks to far more than any Bible is refused before its verses are read.
TEST_F(ModuleRepository, ModuleTextUnpackingBeyondAnyBibleIsRefused) {
    bible::Progress progress;
    auto read = bible::downloadBible(repositories(), base_ + "/bomb", "porTeste", progress);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("unpacks to more than any Bible holds"), std::string::npos) << read.error();
}

// Modules whose text comes in blocks compressed by each of the module library's compressors install, the
// configuration's name read in any case; a block that would unpack to more than any Bible, or is larger than
// any Bible, and a verse index that claims a verse larger than the text, are refused before the library reads
// them, and a compression the app does not know is said.
TEST_F(ModuleRepository, EveryCompressionInstallsAndIsWeighedFirst) {
    const fs::path root = dir_ / "www/packed";
    makeRepository(root, false);
    addPackedModule(root, "packZip", "zip");
    addPackedModule(root, "packBzip2", "BZIP2");
    addPackedModule(root, "packXz", "XZ");
    for (const char* kind : {"zip", "BZIP2", "XZ"}) addPackedModule(root, std::string("bomb") + kind, kind, 80);
    addPackedModule(root, "wideBlock", "ZIP", 0, 100u << 20);
    addPackedModule(root, "packLzma", "LZMA");
    addRawModule(root, "rawWideVerse", 0xF0000000u);
    struct Case {
        std::string module, says;  // nothing said: it installs
    };
    const std::vector<Case> cases = {
        {"packZip", ""},
        {"packBzip2", ""},
        {"packXz", ""},
        {"bombzip", "unpacks to more than any Bible holds"},
        {"bombBZIP2", "unpacks to more than any Bible holds"},
        {"bombXZ", "unpacks to more than any Bible holds"},
        {"wideBlock", "a block of its text is larger than any Bible"},
        {"packLzma", "compresses its text in a way this app does not read (CompressType=LZMA)"},
        {"rawWideVerse", "its index names a verse larger than its text"},
    };
    for (const Case& c : cases) {
        bible::Progress progress;
        const fs::path tmp = user_ / ("tmp-" + c.module);
        auto read = withTemporaryFolder(tmp, [&] {
            return bible::downloadBible(repositories(), base_ + "/packed", c.module, progress);
        });
        EXPECT_TRUE(fs::is_empty(tmp)) << c.module;
        if (c.says.empty()) {
            ASSERT_TRUE(read) << c.module << ": " << read.error();
            auto done = bible::install(diskFiles(), read, (user_ / c.module).string());
            ASSERT_TRUE(done) << c.module << ": " << done.error();
            EXPECT_EQ(done->report.at(1).substr(0, 29), "66 books, 1189 chapters, 3108") << c.module;
        } else {
            ASSERT_FALSE(read) << c.module;
            EXPECT_NE(read.error().find(c.says), std::string::npos) << c.module << ": " << read.error();
        }
    }
}

// The same repositories reached by ftp://, served on 127.0.0.1 by the test: the module folders' listings come
// in the FTP form, and hostile ones (names that climb out, a listing without end) are as bounded as the rest.
class FtpModuleRepository : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("quorane-ftp-repository-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        for (const char* name : {"good", "stallfile", "endlessfile", "climb", "endlesslist"})
            makeRepository(dir_ / "ftp" / name, false);
        const fs::path portFile = dir_ / "port";
        server_ = ::fork();
        if (server_ == 0) {
            // The FTP server library is Debian's, for the system's own interpreter.
            const std::string script = QUORANE_TEST_DATA "/modules/serve_ftp.py";
            ::execl("/usr/bin/python3", "python3", script.c_str(), (dir_ / "ftp").c_str(), portFile.c_str(), nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 800 && !fs::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (fs::exists(portFile)) base_ = "ftp://127.0.0.1:" + slurp(portFile);
    }
    static void TearDownTestSuite() {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }
    void SetUp() override { ASSERT_FALSE(base_.empty()) << "the test FTP repository did not start"; }

    static inline fs::path dir_;
    static inline pid_t server_ = -1;
    static inline std::string base_;
};

TEST_F(FtpModuleRepository, CatalogueAndInstallWorkWithinTheirBounds) {
    bible::Progress progress;
    auto modules = withTemporaryFolder(dir_ / "tmp-catalog", [&] {
        return bible::fetchCatalog(repositories(), base_ + "/good", progress);
    });
    ASSERT_TRUE(modules) << modules.error();
    EXPECT_EQ(modules->size(), 2u);
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp-catalog"));

    struct Case {
        std::string repository, says;  // nothing said: it installs
    };
    const std::vector<Case> cases = {
        {"/good", ""},
        {"/climb", ""},  // the names that climb out of the module's folder are passed over
        {"/stallfile", "stopped sending for 1 s"},
        {"/endlessfile", "sent more than expected"},
        {"/endlesslist", "did not complete"},
    };
    for (const Case& c : cases) {
        const fs::path tmp = dir_ / ("tmp" + c.repository);
        auto read = withTemporaryFolder(tmp, [&] {
            return bible::downloadBible(boundedRepositories(false), base_ + c.repository, "porTeste", progress);
        });
        EXPECT_TRUE(fs::is_empty(tmp)) << c.repository;
        if (c.says.empty()) {
            ASSERT_TRUE(read) << c.repository << ": " << read.error();
            auto done = bible::install(diskFiles(), read, (dir_ / ("user" + c.repository)).string());
            ASSERT_TRUE(done) << c.repository << ": " << done.error();
            EXPECT_EQ(done->report.at(1).substr(0, 29), "66 books, 1189 chapters, 3108") << c.repository;
        } else {
            ASSERT_FALSE(read) << c.repository;
            EXPECT_NE(read.error().find(c.says), std::string::npos) << c.repository << ": " << read.error();
        }
    }
    // Nothing under the test's folder but what it made, nothing above it, nothing at the absolute name.
    EXPECT_FALSE(fs::exists("/tmp/climbed-abs.txt"));
    for (fs::path up = dir_; up != up.root_path(); up = up.parent_path())
        EXPECT_FALSE(fs::exists(up.parent_path() / "climbed.txt")) << up.parent_path();
    for (const auto& e : fs::recursive_directory_iterator(dir_))
        if (e.path().filename() == "climbed.txt" || e.path().filename() == ".hidden")
            ADD_FAILURE() << "written outside its folder: " << e.path();
}

// A device that reaches no module repository (no backend for them) says so, and asks nothing.
TEST(NoModuleRepository, CatalogueAndDownloadSaySo) {
    bible::Progress progress;
    auto modules = bible::fetchCatalog(nullptr, "https://example.org/modules", progress);
    ASSERT_FALSE(modules);
    EXPECT_NE(modules.error().find("reaches no module repository"), std::string::npos) << modules.error();
    auto read = bible::downloadBible(nullptr, "https://example.org/modules", "porTeste", progress);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("reaches no module repository"), std::string::npos) << read.error();
}

TEST_F(ModuleRepository, CancelStopsTheDownload) {
    bible::Progress progress;
    progress.requestCancel();
    auto read = bible::downloadBible(repositories(), base_ + "/good", "porTeste", progress);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "cancelled");
}

// The chooser screen against the same repositories: the list with Portuguese first, an install that the
// screen and the hub show at once, and a download cut halfway that leaves the Bible in use alone.
TEST_F(ModuleRepository, ChooserScreenInstallsFromTheRepository) {
    testing::DataFolder data;
    const auto run = testing::runApp("env QUORANE_BIBLE_REPOSITORY " + base_ + "/good\n" + R"(start
wait 4
call CarregaCena "EscolherBiblia"
wait 1
settle
expect scene /scene "EscolherBiblia"
expect get AtualTxt /text "Reina Valera 1909 · Español"
expect get Catalogo /children 1
expect get Catalogo/0/ModuloDescricao /text "Bíblia de teste"
expect get Catalogo/0/ModuloLingua /text "Português"
tap btnLinguas
expect get Catalogo /children 2
expect get Catalogo/1/ModuloLingua /text "Español"
tap porTeste
expect anim painelProgresso /bools/Open true
settle
expect anim painelProgresso /bools/Open false
expect get ToastTitle /text "Bíblia instalada"
expect get AtualTxt /text "Bíblia de teste · Português"
call Voltar
wait 1
expect get BibliaTxt /text "Bíblia de teste · Português"
expect get CardBiblia /active false
)", data.path());
    EXPECT_EQ(run.status, 0) << run.last();
}

// Home offers the Portuguese Bible the repository has with one tap, which downloads it; after the card is
// dismissed, the offer stays as one quiet line, at every start, until a Portuguese Bible is installed.
TEST_F(ModuleRepository, HomeOffersThePortugueseBibleWithOneTap) {
    testing::DataFolder data;
    const auto run = testing::runApp("env QUORANE_BIBLE_REPOSITORY " + base_ + "/good\n" + R"(start
wait 4
settle
expect get CardBiblia /active true
expect get CardBibliaTxt /text "Toque para baixar: Bíblia de teste."
expect get LinhaBiblia /active true
tap LinhaBiblia
wait 1
expect scene /scene "EscolherBiblia"
expect anim painelProgresso /bools/Open true
settle
expect get ToastTitle /text "Bíblia instalada"
expect get AtualTxt /text "Bíblia de teste · Português"
call Voltar
wait 1
expect scene /scene "Home"
expect anim Abas /ints/Aba 0
expect get CardBiblia /active false
expect get LinhaBiblia /active false
)", data.path());
    EXPECT_EQ(run.status, 0) << run.last();

    testing::DataFolder later;
    const auto quiet = testing::runApp("env QUORANE_BIBLE_REPOSITORY " + base_ + "/good\n" + R"(start
wait 4
settle
call DispensarBiblia
expect get CardBiblia /active false
expect get LinhaBiblia /active true
expect get LinhaBibliaTxt /text "Bíblia em português: baixar Bíblia de teste"
restart
wait 4
settle
expect get CardBiblia /active false
expect get LinhaBiblia /active true
)", later.path());
    EXPECT_EQ(quiet.status, 0) << quiet.last();

    // Without an answer from the network the card stays, and opens the chooser.
    testing::DataFolder offline;
    const auto none = testing::runApp(R"(start
wait 4
settle
expect get CardBiblia /active true
expect get CardBibliaTxt /text "Toque para instalar uma tradução gratuita."
tap CardBiblia
wait 1
expect scene /scene "EscolherBiblia"
expect anim painelProgresso /bools/Open false
)", offline.path());
    EXPECT_EQ(none.status, 0) << none.last();
}

TEST_F(ModuleRepository, ChooserScreenSaysWhatFailedAndKeepsTheBible) {
    testing::DataFolder data;
    struct Case {
        std::string repository, list, toast;
    };
    const std::vector<Case> cases = {
        {base_ + "/vanish", "1", "O download foi interrompido. Tente de novo."},
        {base_ + "/broken", "1", "Isto não é uma Bíblia completa de 66 livros."},
    };
    for (const Case& c : cases) {
        const auto run = testing::runApp("env QUORANE_BIBLE_REPOSITORY " + c.repository + "\n" + R"(start
wait 4
call CarregaCena "EscolherBiblia"
wait 1
settle
expect get Catalogo /children )" + c.list + R"(
tap porTeste
settle
expect get ToastTitle /text "Nada foi instalado"
expect get ToastText /text ")" + c.toast + R"("
expect get AtualTxt /text "Reina Valera 1909 · Español"
)", data.path());
        EXPECT_EQ(run.status, 0) << c.repository << ": " << run.last();
    }
    // A slow download, cancelled from the progress panel.
    const auto cancelled = testing::runApp("env QUORANE_BIBLE_REPOSITORY " + base_ + "/slow\n" + R"(start
wait 4
call CarregaCena "EscolherBiblia"
wait 1
settle
tap porTeste
wait 0.5
tap btnCancelar
expect get ProgressoTxt /text "Cancelando…"
settle
expect anim painelProgresso /bools/Open false
expect get ToastText /text "Cancelado: a Bíblia em uso continua a mesma."
expect get AtualTxt /text "Reina Valera 1909 · Español"
)", data.path());
    EXPECT_EQ(cancelled.status, 0) << cancelled.last();

    // No repository at all: the list says so, and a file can still be installed.
    const auto offline = testing::runApp(R"(env QUORANE_BIBLE_REPOSITORY http://127.0.0.1:1/none
start
wait 4
call CarregaCena "EscolherBiblia"
wait 1
settle
expect get Catalogo /children 0
expect get CatalogoEstado /text "Sem conexão com o repositório de Bíblias. Toque em \"Tentar de novo\" ou instale de um arquivo."
)", data.path());
    EXPECT_EQ(offline.status, 0) << offline.last();
}

}  // namespace
}  // namespace quorane
