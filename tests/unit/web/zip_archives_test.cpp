// The page's zips against libarchive's: a backup written by either is restored by the other with the same
// files, byte for byte; zips of other producers (zip64, a comment, entries stored or deflated) read whole,
// and damaged entries are refused by their CRC-32.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "../core/app_script.h"
#include "backends/common/lib_archives.h"
#include "backends/common/memory_settings.h"
#include "backends/common/posix_files.h"
#include "backends/web/zip_archives.h"
#include "backends/web/zip_format.h"
#include "core/backup.h"
#include "core/records/nrbf_serializer.h"

namespace quorane {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as it is. A file that cannot be opened gives an empty string, so a
// missing one shows up in the comparison that follows.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes are written out before the next line reads them.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Paths are relative and use forward slashes, so trees can be compared whatever folder they are
// in. Folders get an entry of their own; without it, an empty one lost by a backup would go
// unnoticed.
std::map<std::string, std::string> tree(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[fs::relative(e.path(), dir).generic_string()] = e.is_regular_file() ? slurp(e.path()) : "<folder>";
    return out;
}

// The page's zip code is given its SHA-256 from outside; here libarchive's backend supplies it, so
// that both sides of the exchange use the same one.
backend::ZipArchives pageZips() {
    return backend::ZipArchives([] { return backend::LibArchives().sha256(); });
}

// Every entry of a zip as the page's reader gives it, or the first error.
Result<std::map<std::string, std::string>> readWithPage(const fs::path& zip) {
    backend::PosixFiles files(zip.parent_path().string());
    auto in = files.openRead(zip.string());
    if (!in) return Error{in.error()};
    auto zips = pageZips();
    auto reader = zips.openRead(**in);
    if (!reader) return Error{reader.error()};
    std::map<std::string, std::string> out;
    std::vector<std::uint8_t> buffer(1000);  // smaller than the entries: they come in pieces
    for (;;) {
        auto e = (*reader)->next();
        if (!e) return Error{e.error()};
        // An empty result without an error marks the end of the archive, which is different from a
        // failed read just above.
        if (!*e) break;
        // Looking the name up creates its item at once, so an entry without data still appears in
        // the result, with empty text.
        std::string& data = out[(*e)->name];
        for (;;) {
            auto n = (*reader)->read(buffer);
            if (!n) return Error{n.error()};
            // Zero bytes mean the end of this entry. Reading up to that point matters for the
            // damage cases, as an error in the data can come from any of these reads.
            if (*n == 0) break;
            data.append(reinterpret_cast<const char*>(buffer.data()), *n);
        }
        if ((*e)->kind == platform::ArchiveEntryKind::File) {
            // The size announced with the entry must match what came out, also for zips whose
            // sizes are stored in the zip64 form.
            EXPECT_EQ(data.size(), (*e)->size) << (*e)->name;
        }
    }
    return out;
}

// A zip made by libarchive with the given options ("zip:zip64", "zip:compression=store").
void writeForeignZip(const fs::path& zip, const std::map<std::string, std::string>& entries, const char* options) {
    // The order is libarchive's: format, then options, then opening the file, and for each entry
    // the header before its data. Null options leave the writer at its defaults.
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    if (options) archive_write_set_options(a, options);
    archive_write_open_filename(a, zip.c_str());
    for (const auto& [name, data] : entries) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        // The size has to be known before the header is written, since the header carries it.
        archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
        archive_write_header(a, e);
        archive_write_data(a, data.data(), data.size());
        archive_entry_free(e);
    }
    // Closing writes the zip's directory and end record; the reader depends on both, so this comes
    // before the file is used.
    archive_write_close(a);
    archive_write_free(a);
}

TEST(PageZip, CrcAndDosTimeAreTheFormatsOwn) {
    const std::string check = "123456789";
    // The published check value of CRC-32 for these nine digits, which ties the code to the
    // standard and not just to itself.
    EXPECT_EQ(backend::zip::crc32(0, {reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
    const std::int64_t when = 1710063015;  // 2024-03-10T09:30:15Z: DOS times count in two seconds
    const auto t = backend::zip::dosTime(when);
    // The odd second is rounded down, 15 to 14, so the way back gives one second less than went
    // in.
    EXPECT_EQ(backend::zip::secondsOfDos(t.date, t.time), when - 1);
}

// Writer and reader swap roles, so each case crosses from one zip implementation to the other. A
// mistake shared by one side's writer and reader would pass a round trip within it, but not here.
TEST(PageZip, BackupsOfEitherWriterRestoreWithTheOther) {
    struct Case {
        const char* what;
        bool pageWrites;
    };
    for (const Case c : {Case{"libarchive writes, the page restores", false}, Case{"the page writes, libarchive restores", true}}) {
        testing::DataFolder data;
        const DateTime when = DateTime::local(2024, 3, 5, 10, 30, 0);
        data.write("/Notas.dat", ListaNotas{std::vector<Note>{{"Título", "Texto ç", 2, when}}});
        data.write("/Livro.dat", Lista{std::vector<Nomes>{{"Ana", std::nullopt, "05032024301", 4, when}}});
        data.write("/Manager.dat", Geral{when, true});
        // The larger files span many read buffers, while names with accents must come back in the
        // same UTF-8 bytes.
        writeFile(fs::path(data.path()) / "Fotos/Livro/05032024301.jpg", std::string(70000, '\xD8'));
        writeFile(fs::path(data.path()) / "Sons/Explorer/canção.mp3", std::string(300000, 'm'));
        writeFile(fs::path(data.path()) / "texto.txt", std::string(50000, 'a') + "fim");
        fs::create_directories(fs::path(data.path()) / "Fotos/Metas");
        // Taken before the backup, as the folder is emptied later and this is all that remains to
        // compare with.
        const auto before = tree(data.path());
        const std::vector<platform::Settings::Entry> settings = {{"nome[0]", platform::SettingType::String, 0, 0, "Nota"}};

        backend::LibArchives lib;
        auto page = pageZips();
        // Both branches of the choice need one type, so one side is cast to the shared interface
        // and the other converts to it.
        platform::Archives& writer = c.pageWrites ? static_cast<platform::Archives&>(page) : lib;
        platform::Archives& reader = c.pageWrites ? static_cast<platform::Archives&>(lib) : page;
        backend::PosixFiles files(data.path());
        // Beside the data folder, not inside it: the zip survives the emptying below and does not
        // appear in the compared tree.
        const std::string zip = data.path() + "-backup.zip";
        backup::Progress progress;
        auto saved = backup::create(files, writer, data.path(), settings, zip, "0.1", "2025-03-10T08:30:00", progress);
        ASSERT_TRUE(saved) << c.what << ": " << saved.error();
        // With the folder emptied, whatever is found afterwards can only have come out of the zip.
        fs::remove_all(data.path());
        fs::create_directory(data.path());
        NrbfSerializer serializer;
        auto restored = backup::restore(files, reader, zip, data.path(), serializer, progress);
        ASSERT_TRUE(restored) << c.what << ": " << restored.error();
        backend::MemorySettings store;
        // Settings come back in a second step, after the files. The store starts empty, so the
        // value checked next was put there by this call.
        backup::applyRestoredSettings(files, data.path(), store);
        EXPECT_EQ(store.getString("nome[0]"), "Nota") << c.what;
        // The whole tree is compared after the settings are applied, so a helper file left behind
        // by either step fails the test just as a lost one does.
        EXPECT_EQ(tree(data.path()), before) << c.what;
        ASSERT_EQ(restored->settings.size(), 1u) << c.what;
        EXPECT_EQ(restored->settings[0].s, "Nota") << c.what;
        // The folder's own cleanup does not reach a file outside it, and the second case writes to
        // its own zip.
        fs::remove(zip);
    }
}

TEST(PageZip, ReadsZipsOfOtherProducersAndRefusesDamagedEntries) {
    testing::DataFolder dir;
    const std::map<std::string, std::string> entries = {
        {"a.txt", std::string(40000, 'a') + "b"}, {"b.bin", std::string("\0\1\2\3", 4)}, {"vazio", ""}};
    const fs::path zip = fs::path(dir.path()) / "foreign.zip";
    // Flips a byte in the entry data of `name` (found by its content), keeping the zip's records whole.
    const auto damage = [&](const std::string& marker) {
        std::string bytes = slurp(zip);
        const auto at = bytes.find(marker);
        ASSERT_NE(at, std::string::npos);
        // One bit changes and the length stays, so the zip's structure still reads and the
        // checksum alone can tell. The marker is found only because the entry is stored:
        // compressed data would not contain it as such.
        bytes[at] ^= 0x20;
        writeFile(zip, bytes);
    };
    struct Case {
        const char* what;
        const char* options;
        std::function<void()> change;
        const char* says;  // empty: reads whole
    };
    const std::vector<Case> cases = {
        {"deflated", nullptr, {}, ""},
        {"zip64", "zip:zip64", {}, ""},
        {"stored", "zip:compression=store", {}, ""},
        {"an archive comment after the end record", nullptr, [&] {
             std::string bytes = slurp(zip);
             const std::string note = "feito por outro programa";
             // The length is two bytes, low byte first, at the very end of a zip without a
             // comment. The note's 24 characters fit in the low byte, and the high one is already
             // zero.
             bytes[bytes.size() - 2] = static_cast<char>(note.size());  // the end record's comment length
             writeFile(zip, bytes + note);
         }, ""},
        {"a stored entry damaged", "zip:compression=store", [&] { damage(std::string("\0\1\2\3", 4)); },
         "does not match its CRC-32"},
        {"cut short", nullptr, [&] { writeFile(zip, slurp(zip).substr(0, 60)); }, "cut short"},
        {"not a zip", nullptr, [&] { writeFile(zip, "just text"); }, "not a zip"},
    };
    for (const Case& c : cases) {
        // The zip is made anew for each case, so no change carries over into the next; the change
        // must therefore follow the writing.
        writeForeignZip(zip, entries, c.options);
        if (c.change) c.change();
        auto read = readWithPage(zip);
        if (*c.says) {
            ASSERT_FALSE(read) << c.what;
            // The reason matters as well as the refusal: a cut file reported as a checksum error
            // would fail here.
            EXPECT_NE(read.error().find(c.says), std::string::npos) << c.what << ": " << read.error();
        } else {
            ASSERT_TRUE(read) << c.what << ": " << read.error();
            EXPECT_EQ(*read, entries) << c.what;
        }
    }
}

}  // namespace
}  // namespace quorane
