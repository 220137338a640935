// Backup and restore: a round trip of a data folder with every record kind, photos, sounds and settings;
// archives that are damaged, foreign or hostile are refused and change nothing; a restore killed at any
// step leaves the old or the new data, never a mix. Each runs on libarchive's zips and on the page's own.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_script.h"
#include "backends/common/lib_archives.h"
#include "backends/common/file_settings.h"
#include "backends/common/memory_settings.h"
#include "backends/web/zip_archives.h"
#include "backends/common/posix_files.h"
#include "core/backup.h"
#include "core/records/nrbf_serializer.h"

namespace quorane {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, std::string>>;

// A file that cannot be opened reads as an empty string, the same as an empty file, so a
// comparison that expects "" does not prove the file is there.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Missing parent folders are made first, since ofstream does not make them. The stream is a
// temporary that closes at the end of its statement, so the content is written out before the
// function returns.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Every file under a folder with its content.
std::map<std::string, std::string> tree(const fs::path& dir) {
    std::map<std::string, std::string> out;
    // A missing folder gives an empty map; the iterator below would throw on it.
    if (!fs::exists(dir)) return out;
    // Folders are listed too, with a fixed marker as content, so an empty one such as Fotos/Metas
    // counts when two trees are compared.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[fs::relative(e.path(), dir).generic_string()] = e.is_regular_file() ? slurp(e.path()) : "<folder>";
    return out;
}

// Keeps the order of the archive, which lets the tests find the manifest as the last entry. The
// loop ends at the first header that is not ARCHIVE_OK, be it the normal end or an error, so a
// broken archive gives a shorter list and no failure here.
Entries entriesOf(const fs::path& zip) {
    Entries out;
    struct archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    archive_read_open_filename(a, zip.c_str(), 65536);
    struct archive_entry* e;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
        std::string data;
        char buf[65536];
        la_ssize_t n;
        while ((n = archive_read_data(a, buf, sizeof buf)) > 0) data.append(buf, static_cast<std::size_t>(n));
        out.emplace_back(archive_entry_pathname(e), data);
    }
    archive_read_free(a);
    return out;
}

// A zip of `entries` as given (a name ending in "/" is a folder); `linkName` is a link instead, `fifoName` a pipe.
void writeZip(const fs::path& zip, const Entries& entries, const std::string& linkName = "",
              const std::string& fifoName = "") {
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_filename(a, zip.c_str());
    for (const auto& [name, data] : entries) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        if (name == linkName) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, "/etc/passwd");
        } else {
            archive_entry_set_filetype(e, name.back() == '/' ? AE_IFDIR : AE_IFREG);
            archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
        }
        archive_entry_set_perm(e, 0644);
        archive_write_header(a, e);
        if (!data.empty()) archive_write_data(a, data.data(), data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    if (fifoName.empty()) return;
    // A zip writer makes no pipes: the entry's Unix mode in the central directory says one.
    std::string bytes = slurp(zip);
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        const auto u16 = [&](std::size_t p) { return std::size_t(std::uint8_t(bytes[p])) | std::size_t(std::uint8_t(bytes[p + 1])) << 8; };
        if (bytes.compare(at + 46, u16(at + 28), fifoName) != 0 || u16(at + 28) != fifoName.size()) continue;
        const std::uint32_t mode = 0010644u << 16;
        for (int i = 0; i < 4; ++i) bytes[at + 38 + std::size_t(i)] = char((mode >> (8 * i)) & 0xFF);
        bytes[at + 5] = 3;  // made on Unix
    }
    writeFile(zip, bytes);
}

// The data folder's files, on a disk whose free space a test may set.
// Makes the zip's own records (its central directory and local header) say `size` for the entry `name`, whatever it holds.
void lieAboutSize(const fs::path& zip, const std::string& name, std::uint32_t size) {
    std::string bytes = slurp(zip);
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        const auto u16 = [&](std::size_t p) { return std::size_t(std::uint8_t(bytes[p])) | std::size_t(std::uint8_t(bytes[p + 1])) << 8; };
        if (u16(at + 28) != name.size() || bytes.compare(at + 46, name.size(), name) != 0) continue;
        const auto u32 = [&](std::size_t p) { return u16(p) | u16(p + 2) << 16; };
        const std::size_t local = u32(at + 42);
        for (int i = 0; i < 4; ++i) {
            bytes[at + 24 + std::size_t(i)] = char((size >> (8 * i)) & 0xFF);
            bytes[local + 22 + std::size_t(i)] = char((size >> (8 * i)) & 0xFF);
        }
    }
    writeFile(zip, bytes);
}

// A tar of `entries`, with `fifoName` a pipe (a kind of entry a zip reader of libarchive never gives).
void writeTar(const fs::path& tar, const Entries& entries, const std::string& fifoName) {
    struct archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    archive_write_open_filename(a, tar.c_str());
    for (const auto& [name, data] : entries) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, name == fifoName ? AE_IFIFO : name.back() == '/' ? AE_IFDIR : AE_IFREG);
        archive_entry_set_size(e, name == fifoName ? 0 : static_cast<la_int64_t>(data.size()));
        archive_entry_set_perm(e, 0644);
        archive_write_header(a, e);
        if (!data.empty() && name != fifoName) archive_write_data(a, data.data(), data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

class RoomFiles final : public backend::PosixFiles {
public:
    using PosixFiles::PosixFiles;
    std::optional<std::uint64_t> freeSpace(const std::string& path) const override {
        return free ? free : PosixFiles::freeSpace(path);
    }
    // A backup that reads this file is killed there, as by a power cut.
    Result<std::unique_ptr<platform::ReadStream>> openRead(const std::string& path) const override {
        if (!killOnRead.empty() && path.ends_with(killOnRead)) ::raise(SIGKILL);
        return PosixFiles::openRead(path);
    }
    std::optional<std::uint64_t> free;
    std::string killOnRead;
};

// What lies in a folder, by name (no subfolders).
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

class Backup : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A data folder with every record kind, photos, sounds, a kept-aside damaged file, and the app's log.
        DateTime when = DateTime::local(2024, 3, 5, 10, 30, 0);
        data_.write("/Jejum.dat", JejumManager{when, when, 24, 3, 72});
        data_.write("/Oracao.dat", MomentPray{5, TimeSpan::fromSeconds(3600), TimeSpan::fromSeconds(1200), when});
        data_.write("/Meditation.dat", MomentMed{2, TimeSpan::fromSeconds(600), when, TimeSpan::fromSeconds(300)});
        data_.write("/Notas.dat", ListaNotas{std::vector<Note>{{"Título", "Texto ç", 2, when}, {"[...]", std::nullopt, 0, when}}});
        data_.write("/Livro.dat", Lista{std::vector<Nomes>{{"Ana", std::nullopt, "05032024301", 4, when}}});
        data_.write("/Metas.dat", ListaMetas{std::vector<Goals>{{"Ler", "a Bíblia", std::nullopt, true, 1, when}}});
        data_.write("/relogio.dat", RelogioList{{3, when, std::vector<OptString>{"a", std::nullopt}, std::vector<bool>{true, false}}});
        data_.write("/Manager.dat", Geral{when, true});
        data_.write("/Read.dat.none", Read{});  // not a record file name: kept as any other file
        data_.write("/Leitura.dat", Read{std::vector<std::int32_t>{1, 5, 9}});
        writeFile(data() / "Fotos/Livro/05032024301.jpg", std::string("\xFF\xD8\xFF photo", 10));
        fs::create_directories(data() / "Fotos/Metas");
        writeFile(data() / "Sons/Explorer/canção.mp3", std::string(300000, 'm'));
        writeFile(data() / "Notas.dat.damaged-20240101000000", "kept aside");
        writeFile(data() / "quorane.log", "log lines");
        settings_.push_back({"countName", platform::SettingType::Int, 3, 0, ""});
        settings_.push_back({"MinutoOração", platform::SettingType::Float, 0, 12.5f, ""});
        settings_.push_back({"nome[0]", platform::SettingType::String, 0, 0, "Nota antiga"});
        archive_ = fs::path(data_.path()).parent_path() / (fs::path(data_.path()).filename().string() + "-backup.zip");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove(archive_, ec);
        fs::remove_all(data().string() + backup::kAsideSuffix, ec);
    }
    fs::path data() const { return data_.path(); }
    Result<backup::Summary> save() {
        backup::Progress p;
        return backup::create(files_, archives_, data_.path(), settings_, archive_.string(), "0.1", "2025-03-10T08:30:00", p);
    }
    Result<backup::Summary> restoreFrom(const fs::path& archive) {
        backup::Progress p;
        return backup::restore(files_, archives_, archive.string(), data_.path(), serializer_, p);
    }

    testing::DataFolder data_;
    RoomFiles files_{data_.path()};
    backend::LibArchives libArchives_;
    backend::ZipArchives zipArchives_{[] { return backend::LibArchives().sha256(); }};
    platform::Archives& archives_ = GetParam() == "libarchive" ? static_cast<platform::Archives&>(libArchives_)
                                                               : static_cast<platform::Archives&>(zipArchives_);
    std::vector<platform::Settings::Entry> settings_;
    fs::path archive_;
    NrbfSerializer serializer_;
};

TEST_P(Backup, RoundTripRestoresEveryFileAndSetting) {
    auto before = tree(data());
    before.erase("quorane.log");
    auto saved = save();
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->files, 13);  // the log is not in it

    // The manifest lists every file with its size and checksum.
    const auto entries = entriesOf(archive_);
    const auto manifest = nlohmann::json::parse(entries.back().second);
    EXPECT_EQ(entries.back().first, "manifest.json");
    EXPECT_EQ(manifest["app"], "Quorane");
    EXPECT_EQ(manifest["version"], "0.1");
    EXPECT_EQ(manifest["files"].size(), 14u);  // the data files and the settings

    // Everything changes or goes; the restore brings it all back.
    fs::remove_all(data() / "Fotos");
    writeFile(data() / "Notas.dat", "changed");
    writeFile(data() / "new.txt", "new");
    auto restored = restoreFrom(archive_);
    ASSERT_TRUE(restored) << restored.error();
    ASSERT_EQ(restored->settings.size(), 3u);
    backend::MemorySettings store;
    store.setInt("other", 1);
    backup::applyRestoredSettings(files_, data_.path(), store);
    EXPECT_EQ(tree(data()), before);
    EXPECT_FALSE(store.hasKey("other"));
    EXPECT_EQ(store.getInt("countName"), 3);
    EXPECT_FLOAT_EQ(store.getFloat("MinutoOração"), 12.5f);
    EXPECT_EQ(store.getString("nome[0]"), "Nota antiga");
    EXPECT_FALSE(fs::exists(data().string() + backup::kStagingSuffix));
    EXPECT_FALSE(fs::exists(data().string() + backup::kAsideSuffix));
    // Restored files are private to the user, as the app writes them.
    for (const auto& e : fs::recursive_directory_iterator(data()))
        if (e.is_regular_file())
            EXPECT_EQ(e.status().permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
                << e.path();
}

// What an import or a save cut short left beside its target is not the user's data: no backup takes it.
TEST_P(Backup, LeftoversOfWorkCutShortAreLeftOut) {
    writeFile(data() / "Sons/Explorer/.imp-a1B2c3", std::string(1000, 'x'));
    writeFile(data() / ".Notas.dat.tmp-Q9w8E7", "half a note");
    writeFile(data() / "Sons/Explorer/..hino.mp3", "a sound the user named so");
    auto saved = save();
    ASSERT_TRUE(saved) << saved.error();
    std::set<std::string> names;
    for (const auto& [name, bytes] : entriesOf(archive_)) names.insert(name);
    EXPECT_FALSE(names.contains("data/Sons/Explorer/.imp-a1B2c3"));
    EXPECT_FALSE(names.contains("data/.Notas.dat.tmp-Q9w8E7"));
    EXPECT_TRUE(names.contains("data/Sons/Explorer/..hino.mp3"));
}

TEST_P(Backup, DamagedForeignAndHostileArchivesAreRefusedAndChangeNothing) {
    ASSERT_TRUE(save());
    const Entries good = entriesOf(archive_);
    const auto before = tree(data());
    const fs::path bad = archive_.string() + ".bad.zip";
    struct Case {
        std::string what, says;
        std::function<void()> make;
    };
    auto with = [&](std::function<void(Entries&)> change, std::string link = "", std::string fifo = "") {
        return [&good, &bad, change, link, fifo] {
            Entries e = good;
            change(e);
            writeZip(bad, e, link, fifo);
        };
    };
    const auto without = [](Entries& e, const std::string& name) {
        std::erase_if(e, [&](const auto& entry) { return entry.first == name; });
    };
    auto entry = [](Entries& e, const std::string& name) -> std::string& {
        for (auto& [n, d] : e)
            if (n == name) return d;
        throw std::runtime_error("no entry " + name);
    };
    const std::vector<Case> cases = {
        {"truncated", "damaged or cut short", [&] {
             const std::string bytes = slurp(archive_);
             writeFile(bad, bytes.substr(0, bytes.size() / 2));
         }},
        {"checksum mismatch", "does not match its checksum",
         with([&](Entries& e) { entry(e, "data/Sons/Explorer/canção.mp3")[100] = 'x'; })},
        {"a name leading outside", "outside the data folder",
         with([](Entries& e) { e.insert(e.begin(), {"data/../x", "evil"}); })},
        {"an absolute name", "outside the data folder", with([](Entries& e) { e.insert(e.begin(), {"data//etc/x", "evil"}); })},
        {"a link", "not a plain file", with([](Entries& e) { e.insert(e.begin(), {"data/link", ""}); }, "data/link")},
        {"another app's archive", "manifest names another app", with([&](Entries& e) {
             auto m = nlohmann::json::parse(entry(e, "manifest.json"));
             m["app"] = "Outro";
             entry(e, "manifest.json") = m.dump();
         })},
        {"no manifest", "no manifest", with([](Entries& e) { e.pop_back(); })},
        {"a file the manifest does not list", "does not list", with([](Entries& e) { e.insert(e.begin(), {"data/extra", "x"}); })},
        {"not a zip at all", "cannot read", [&] { writeFile(bad, "hello"); }},
        {"a folder where a record file belongs", "a folder where the record file Notas.dat belongs",
         with([&](Entries& e) {
             without(e, "data/Notas.dat");
             e.insert(e.begin(), {"data/Notas.dat/", ""});
         })},
        {"a file inside a record file", "a folder where the record file Notas.dat belongs",
         with([](Entries& e) { e.insert(e.begin(), {"data/Notas.dat/x", "x"}); })},
        {"a file where a media folder belongs", "a file where the folder Sons/Meditation belongs",
         with([](Entries& e) { e.insert(e.begin(), {"data/Sons/Meditation", "x"}); })},
        {"a pipe", "not a plain file", [&] {
             Entries e = good;
             e.insert(e.begin(), {"data/pipe", ""});
             if (GetParam() == "libarchive") writeTar(bad, e, "data/pipe");
             else writeZip(bad, e, "", "data/pipe");
         }},
        {"a record file that inflates past its manifest", "Notas.dat does not match its checksum",
         with([&](Entries& e) { entry(e, "data/Notas.dat") = std::string(64u << 20, '\0'); })},
        {"a record file that inflates past what the zip says", "damaged", [&] {
             Entries e = good;
             const auto small = std::uint32_t(entry(e, "data/Notas.dat").size());
             entry(e, "data/Notas.dat") = std::string(64u << 20, '\0');
             writeZip(bad, e);
             lieAboutSize(bad, "data/Notas.dat", small);
         }},
        {"a record file of gigabytes, as its manifest and the zip say", "Notas.dat is larger than a record file can be",
         [&] {
             Entries e = good;
             auto m = nlohmann::json::parse(entry(e, "manifest.json"));
             for (auto& f : m["files"])
                 if (f["name"] == "data/Notas.dat") f["size"] = 3ull << 30;
             entry(e, "manifest.json") = m.dump();
             writeZip(bad, e);
             lieAboutSize(bad, "data/Notas.dat", 3u << 30);
         }},
        {"a name among the Bibles that is not a Bible's", "not one this app made",
         with([](Entries& e) { e.insert(e.begin(), {"bibles/text/outro.sh", "x"}); })},
        {"more entries than the app ever makes", "more than 100000 entries", with([](Entries& e) {
             for (int i = 0; i <= 100000; ++i) e.insert(e.end() - 1, {"data/d" + std::to_string(i) + "/", ""});
         })},
        {"more than the disk holds", "not enough free space", with([&](Entries&) { files_.free = 200000; })},
    };
    for (const Case& c : cases) {
        files_.free.reset();
        c.make();
        auto r = restoreFrom(bad);
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.error().find(c.says), std::string::npos) << c.what << ": " << r.error();
        EXPECT_EQ(tree(data()), before) << c.what;
        EXPECT_FALSE(fs::exists(data().parent_path() / "x")) << c.what;
        EXPECT_FALSE(fs::exists(data().string() + backup::kStagingSuffix)) << c.what;
    }
    fs::remove(bad);
}

// What the data folder holds besides plain files and folders: a link to a file goes in with the bytes it
// leads to, and comes back as a plain file; a name that is not UTF-8 text goes in and comes back as its
// bytes; what cannot be taken whole stops the backup with a message that names it, and leaves nothing beside
// the target.
TEST_P(Backup, LinksPipesAndNamesThatAreNotTextAreTakenOrSaid) {
    const fs::path outside = data().parent_path() / "outside";
    fs::create_directories(outside);
    struct Case {
        std::string what;
        std::function<void()> make;
        std::string says;  // empty: the backup is made, and restores what `restored` holds
        std::string restoredName, restoredBytes;
    };
    const std::string latin1 = "Sons/Explorer/can\xE7\xE3o antiga.mp3";
    const std::vector<Case> cases = {
        {"a record file that is a link", [&] {
             fs::rename(data() / "Notas.dat", outside / "Notas.dat");
             fs::create_symlink(outside / "Notas.dat", data() / "Notas.dat");
         }, "", "Notas.dat", ""},
        {"a name that is not UTF-8 text", [&] { writeFile(data() / latin1, "latin-1"); }, "", latin1, "latin-1"},
        {"a link to a folder", [&] { fs::create_directory_symlink(outside, data() / "Fotos/Mais"); },
         "a link to a folder (Fotos/Mais)"},
        {"a link that leads nowhere", [&] { fs::create_symlink(outside / "none", data() / "Sons/Explorer/x.mp3"); },
         "a link that leads to no file (Sons/Explorer/x.mp3)"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo((data() / "pipe").c_str(), 0600), 0); }, "a device or a pipe, not a plain file (pipe)"},
    };
    const std::string notes = slurp(data() / "Notas.dat");
    for (const Case& c : cases) {
        c.make();
        const auto beside = namesIn(archive_.parent_path());
        auto saved = save();
        EXPECT_EQ(namesIn(archive_.parent_path()), c.says.empty() ? [&] { auto b = beside; b.insert(archive_.filename().string()); return b; }() : beside) << c.what;
        EXPECT_FALSE(fs::exists(data() / backup::kBackupNoteName)) << c.what;
        if (!c.says.empty()) {
            ASSERT_FALSE(saved) << c.what;
            EXPECT_NE(saved.error().find(c.says), std::string::npos) << c.what << ": " << saved.error();
        } else {
            ASSERT_TRUE(saved) << c.what << ": " << saved.error();
            fs::remove(data() / c.restoredName);
            auto restored = restoreFrom(archive_);
            ASSERT_TRUE(restored) << c.what << ": " << restored.error();
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data() / c.restoredName))) << c.what;
            EXPECT_EQ(slurp(data() / c.restoredName), c.restoredBytes.empty() ? notes : c.restoredBytes) << c.what;
            if (c.restoredBytes.empty()) EXPECT_EQ(slurp(outside / "Notas.dat"), notes) << c.what;
        }
        // Back to a data folder of plain files.
        for (const auto& e : fs::recursive_directory_iterator(data()))
            if (fs::is_symlink(e.symlink_status()) || fs::is_fifo(e.symlink_status())) fs::remove(e.path());
        fs::remove(data() / latin1);
        fs::remove(archive_);
    }
}

// A backup killed halfway leaves its archive's temporary file beside the target; the next start removes it.
TEST_P(Backup, WhatAKilledBackupLeftIsSweptAtTheNextStart) {
    const auto beside = namesIn(archive_.parent_path());
    const pid_t child = ::fork();
    if (child == 0) {
        files_.killOnRead = "canção.mp3";
        (void)save();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the backup was not stopped";
    std::set<std::string> left = namesIn(archive_.parent_path());
    for (const auto& name : beside) left.erase(name);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left.begin()->starts_with(".tmp-")) << *left.begin();
    EXPECT_FALSE(backup::sweepInterruptedBackup(files_, data_.path()).empty());
    EXPECT_EQ(namesIn(archive_.parent_path()), beside);
    EXPECT_FALSE(fs::exists(data() / backup::kBackupNoteName));
    EXPECT_TRUE(backup::sweepInterruptedBackup(files_, data_.path()).empty());
}

// The installed Bibles go into the backup and come back with it: the one in use is in use again, those kept
// beside it are kept again, and the Bible in use on the device before the restore stays, kept aside.
TEST_P(Backup, InstalledBiblesGoAndComeBack) {
    const fs::path install = data().parent_path() / "resources";
    const std::string a = "<bible>Almeida</bible>", b = "<bible>Outra</bible>", c = "<bible>Depois</bible>";
    writeFile(install / "text/bible.xml", a);
    writeFile(install / "Biblias/outra-versao.xml", b);
    writeFile(install / "Biblias/.escolhida.xml", "not the name of a Bible");
    backup::Progress p;
    auto saved = backup::create(files_, archives_, data_.path(), settings_, archive_.string(), "0.1",
                                "2025-03-10T08:30:00", p, install.string());
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->bibles, 2);
    // Since the backup: another Bible in use, and the kept one gone.
    writeFile(install / "text/bible.xml", c);
    fs::remove(install / "Biblias/outra-versao.xml");
    auto restored = restoreFrom(archive_);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(restored->bibles, 2);
    backend::MemorySettings store;
    EXPECT_EQ(backup::finishRestore(files_, data_.path(), store, install.string()).size(), 2u);
    EXPECT_EQ(slurp(install / "text/bible.xml"), a);
    EXPECT_EQ(slurp(install / "Biblias/outra-versao.xml"), b);
    bool keptAside = false;
    for (const auto& e : fs::directory_iterator(install / "Biblias")) keptAside = keptAside || slurp(e.path()) == c;
    EXPECT_TRUE(keptAside);
    EXPECT_FALSE(fs::exists(data() / backup::kPendingBiblesName));
}

TEST_P(Backup, RecordFileThatDoesNotDecodeIsRefused) {
    // A backup made of a folder whose record file is broken: sizes and checksums agree, the decoding does not.
    writeFile(data() / "relogio.dat", "not a record at all");
    ASSERT_TRUE(save());
    writeFile(data() / "relogio.dat", "");
    auto r = restoreFrom(archive_);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("relogio.dat cannot be read"), std::string::npos) << r.error();
}

// The marks on verses go into the backup and come back from it byte for byte; a backup whose marks file holds
// another record is refused.
TEST_P(Backup, MarksFileGoesAndComesBack) {
    const DateTime when = DateTime::local(2025, 3, 10, 8, 30, 0);
    data_.write("/Marcadores.dat",
                ListaMarcadores{std::vector<Marcador>{{"Almeida|pt", "Almeida", 43, 3, 16, 18, 1, 2, when, "Porque"},
                                                      {"Almeida|pt", "Almeida", 19, 23, 1, 1, 0, 0, when, std::nullopt}}});
    const std::string marks = slurp(data() / "Marcadores.dat");
    ASSERT_TRUE(save());
    bool listed = false;
    for (const auto& [name, bytes] : entriesOf(archive_)) listed = listed || (name == "data/Marcadores.dat" && bytes == marks);
    EXPECT_TRUE(listed);
    fs::remove(data() / "Marcadores.dat");
    auto restored = restoreFrom(archive_);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(slurp(data() / "Marcadores.dat"), marks);

    data_.write("/Marcadores.dat", Read{std::vector<std::int32_t>{1}});
    ASSERT_TRUE(save());
    auto refused = restoreFrom(archive_);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("Marcadores.dat holds a Read record"), std::string::npos) << refused.error();
}

TEST_P(Backup, RestoreKilledAtAnyStepLeavesOldOrNewDataAndSettings) {
    const auto old = tree(data());
    ASSERT_TRUE(save());
    // The data and the settings change after the backup; the backup's are "new" for the restore.
    writeFile(data() / "Notas.dat.damaged-20240101000000", "changed after the backup");
    writeFile(data() / "later.txt", "later");
    const auto current = tree(data());
    auto backedUp = old;
    backedUp.erase("quorane.log");
    const std::string settingsPath = data().string() + "-settings.json";
    struct QuietLog final : platform::Log {
        void line(const std::string&) override {}
    } log;
    const auto keys = [&] {
        backend::FileSettings store(files_, log, settingsPath);
        std::map<std::string, std::string> out;
        for (const auto& e : store.entries()) out[e.key] = e.type == platform::SettingType::String ? e.s : "n";
        return out;
    };
    const std::map<std::string, std::string> oldKeys = {{"depois", "n"}},
                                             newKeys = {{"MinutoOração", "n"}, {"countName", "n"}, {"nome[0]", "Nota antiga"}};

    // Killed after a step of the restore; `Applied`: after the restore and the settings' application.
    enum Stop { Checked, MovedAside, MovedIn, Restored, Applied };
    struct Case {
        Stop stop;
        bool expectNew;
    };
    for (const Case c : {Case{Checked, false}, Case{MovedAside, false}, Case{MovedIn, true}, Case{Restored, true},
                         Case{Applied, true}}) {
        std::filesystem::remove(settingsPath);
        backend::FileSettings(files_, log, settingsPath).setInt("depois", 1);
        const pid_t child = ::fork();
        if (child == 0) {
            backup::Progress p;
            NrbfSerializer serializer;
            backend::FileSettings store(files_, log, settingsPath);
            backup::restore(files_, archives_, archive_.string(), data_.path(), serializer, p, [&](backup::Step s) {
                if ((s == backup::Step::Checked && c.stop == Checked) ||
                    (s == backup::Step::MovedAside && c.stop == MovedAside) ||
                    (s == backup::Step::MovedIn && c.stop == MovedIn))
                    ::raise(SIGKILL);
            });
            if (c.stop == Applied) backup::applyRestoredSettings(files_, data_.path(), store);
            ::raise(SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the restore was not stopped";
        // The next start: the folder first, then the settings it brought.
        const std::string recovered = backup::recoverInterruptedRestore(files_, data_.path());
        EXPECT_EQ(recovered.empty(), c.stop >= Restored) << c.stop;
        {
            backend::FileSettings store(files_, log, settingsPath);
            backup::applyRestoredSettings(files_, data_.path(), store);
        }
        EXPECT_EQ(tree(data()), c.expectNew ? backedUp : current) << c.stop;
        EXPECT_EQ(keys(), c.expectNew ? newKeys : oldKeys) << c.stop;
        EXPECT_FALSE(fs::exists(data().string() + backup::kStagingSuffix));
        EXPECT_FALSE(fs::exists(data().string() + backup::kAsideSuffix));
        // Back to the data before this round.
        if (c.expectNew) {
            writeFile(data() / "Notas.dat.damaged-20240101000000", "changed after the backup");
            writeFile(data() / "later.txt", "later");
            writeFile(data() / "quorane.log", "log lines");
        }
    }
    std::filesystem::remove(settingsPath);
}

// A data folder that is a link keeps its link and what it leads to: the restore swaps what the folder holds,
// inside it, and a kill at any step leaves the old contents or the new ones whole.
TEST_P(Backup, ALinkedDataFolderIsRestoredInPlaceAndKilledAtAnyStepLeavesOldOrNew) {
    const fs::path real = data().parent_path() / "real-data";
    fs::rename(data(), real);
    fs::create_directory_symlink(real, data());
    ASSERT_TRUE(files_.staysInPlace(data_.path()));
    const auto old = tree(real);
    ASSERT_TRUE(save());
    writeFile(real / "later.txt", "later");
    const auto current = tree(real);
    auto backedUp = old;
    backedUp.erase("quorane.log");
    for (const backup::Step stop : {backup::Step::Checked, backup::Step::MovedAside, backup::Step::MovedIn}) {
        const pid_t child = ::fork();
        if (child == 0) {
            backup::Progress p;
            NrbfSerializer serializer;
            backup::restore(files_, archives_, archive_.string(), data_.path(), serializer, p, [&](backup::Step s) {
                if (s == stop) ::raise(SIGKILL);
            });
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the restore was not stopped";
        EXPECT_FALSE(backup::recoverInterruptedRestore(files_, data_.path()).empty());
        backend::MemorySettings store;
        backup::applyRestoredSettings(files_, data_.path(), store);
        EXPECT_TRUE(fs::is_symlink(data())) << int(stop);
        EXPECT_EQ(tree(real), stop == backup::Step::MovedIn ? backedUp : current) << int(stop);
        writeFile(real / "later.txt", "later");
        writeFile(real / "quorane.log", "log lines");
    }
    // And whole, with nothing of the restore's own left inside.
    auto restored = restoreFrom(archive_);
    ASSERT_TRUE(restored) << restored.error();
    backend::MemorySettings store;
    backup::applyRestoredSettings(files_, data_.path(), store);
    EXPECT_TRUE(fs::is_symlink(data()));
    EXPECT_EQ(fs::read_symlink(data()), real);
    auto now = tree(real);  // the log goes with the old contents
    now.erase("quorane.log");
    EXPECT_EQ(now, backedUp);
}

TEST_P(Backup, BackupIsNeverSavedInsideTheDataFolder) {
    backup::Progress p;
    auto r = backup::create(files_, archives_, data_.path(), {}, (data() / "b.zip").string(), "0.1", "2025-03-10T08:30:00", p);
    ASSERT_FALSE(r);
    EXPECT_FALSE(fs::exists(data() / "b.zip"));
    // Nor through a link that leads into it.
    const fs::path link = data().string() + "-link";
    fs::create_directory_symlink(data(), link);
    auto linked = backup::create(files_, archives_, data_.path(), {}, (link / "b.zip").string(), "0.1", "2025-03-10T08:30:00", p);
    fs::remove(link);
    ASSERT_FALSE(linked);
    EXPECT_FALSE(fs::exists(data() / "b.zip"));
}

INSTANTIATE_TEST_SUITE_P(Archives, Backup, ::testing::Values("libarchive", "pageZip"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace quorane
