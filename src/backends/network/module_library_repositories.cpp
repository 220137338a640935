#include "backends/network/module_library_repositories.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <sword/installmgr.h>
#include <sword/remotetrans.h>
#include <sword/swlog.h>
#include <sword/swmgr.h>
#include <sword/swmodule.h>
#include <sword/versekey.h>

#include "backends/network/bounded_transport.h"
#include "platform/temp_folder.h"

namespace quorane::backend {
namespace {

constexpr std::size_t kVersesBetweenLooks = 1024;  // verses read between two looks at a stop
// What a module's compressed blocks may unpack to, each and all together, and the text its verses may give:
// a Bible is some 5 MB of text, so these are far beyond any, and far below what a crafted module could claim.
constexpr std::uint64_t kMaxBlockBytes = 64u * 1024u * 1024u;
constexpr std::uint64_t kMaxUnpackedModuleBytes = 512u * 1024u * 1024u;
constexpr std::uint64_t kMaxModuleTextBytes = 128u * 1024u * 1024u;
constexpr std::uint64_t kMaxXzDecoderBytes = 64u * 1024u * 1024u;  // what an xz block's decoder may take
constexpr std::uint64_t kMaxConfBytes = 1024u * 1024u;  // one module's configuration
constexpr int kMaxListEntries = 100000;                 // entries of the module list's archive

using Clock = std::chrono::steady_clock;

struct RepositoryAddress {
    std::string type;       // "HTTP", "HTTPS" or "FTP", as the install manager names them
    std::string scheme;     // "http://", "https://" or "ftp://"
    std::string host;       // with its port
    std::string directory;  // "/pub/sword/raw" or ""
};

std::optional<RepositoryAddress> parseAddress(const std::string& url) {
    static constexpr std::pair<const char*, const char*> kSchemes[] = {
        {"https://", "HTTPS"}, {"http://", "HTTP"}, {"ftp://", "FTP"}};
    for (const auto& [prefix, type] : kSchemes) {
        const std::string p = prefix;
        if (url.compare(0, p.size(), p) != 0) continue;
        const std::string rest = url.substr(p.size());
        const auto slash = rest.find('/');
        RepositoryAddress a{type, p, rest.substr(0, slash), slash == std::string::npos ? "" : rest.substr(slash)};
        while (!a.directory.empty() && a.directory.back() == '/') a.directory.pop_back();
        if (a.host.empty()) return std::nullopt;
        for (const char c : a.host + a.directory)
            if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\' || c == '|' || c == '?' || c == '#')
                return std::nullopt;
        if (a.directory.find("/../") != std::string::npos || a.directory.ends_with("/..")) return std::nullopt;
        return a;
    }
    return std::nullopt;
}

class Reporter final : public sword::StatusReporter {
public:
    explicit Reporter(platform::TaskProgress& progress) : progress_(progress) {}
    bool cancelled() const { return progress_.cancelled(); }
    void attach(sword::InstallMgr* manager) { manager_ = manager; }
    void update(unsigned long total, unsigned long done) override {
        if (total > 0) progress_.report(std::min(1.0, double(done) / double(total)));
        if (manager_ && progress_.cancelled()) manager_->terminate();
    }
    void preStatus(long total, long done, const char*) override {
        if (total > 0) progress_.report(std::min(1.0, double(done) / double(total)));
        if (manager_ && progress_.cancelled()) manager_->terminate();
    }

private:
    platform::TaskProgress& progress_;
    sword::InstallMgr* manager_ = nullptr;
};

// The user asked for the download in the app: there is nobody to ask again on a terminal. Every transfer
// goes through a bounded transport on the session's budget.
class Installer final : public sword::InstallMgr {
public:
    Installer(const std::string& path, Reporter& reporter, TransferBudget& budget, long timeoutMillis)
        : sword::InstallMgr(path.c_str(), &reporter), budget_(budget) {
        reporter.attach(this);
        setTimeoutMillis(timeoutMillis);
        setFTPPassive(true);
        // An https repository must prove who it is: no download from a server whose certificate fails.
        setUnverifiedPeerAllowed(false);
    }
    bool isUserDisclaimerConfirmed() const override { return true; }

protected:
    sword::RemoteTransport* createFTPTransport(const char* host, sword::StatusReporter* reporter) override {
        return new BoundedTransport(host, reporter, budget_, true);
    }
    sword::RemoteTransport* createHTTPTransport(const char* host, sword::StatusReporter* reporter) override {
        return new BoundedTransport(host, reporter, budget_, false);
    }

private:
    TransferBudget& budget_;
};

// One repository, its module list fetched into `work` (a temporary folder of the file layer, removed with
// the session).
struct Session {
    Session(platform::Files& files, platform::TaskProgress& progress, const RepositoryLimits& limits, long millis)
        : files(files), work(files, "quorane-modules"), reporter(progress), limits(limits) {
        budget.root = work.path();
        budget.deadline = Clock::now() + std::chrono::milliseconds(millis);
        budget.maxBytes = limits.catalogBytes;
        budget.stallMillis = limits.stallMillis;
        budget.progress = &progress;
    }
    platform::Files& files;
    platform::TempFolder work;
    Reporter reporter;
    const RepositoryLimits& limits;
    TransferBudget budget;
    std::unique_ptr<Installer> manager;
    sword::InstallSource* source = nullptr;
    std::optional<RepositoryAddress> address;
};

void quietLibrary() {
    sword::SWLog::getSystemLog()->setLogLevel(sword::SWLog::LOG_ERROR);
}

// Writes one entry's data to a new file `path`; false when it is over `cap` or cannot be written.
bool writeEntry(struct archive* a, const std::string& path, std::uint64_t cap, std::uint64_t& total,
                std::uint64_t totalCap) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    std::uint64_t size = 0;
    char buffer[16 * 1024];
    la_ssize_t n = 0;
    while (ok && (n = archive_read_data(a, buffer, sizeof buffer)) > 0) {
        size += static_cast<std::uint64_t>(n);
        total += static_cast<std::uint64_t>(n);
        if (size > cap || total > totalCap) ok = false;
        for (la_ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(fd, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                ok = false;
            else
                done += w;
        }
    }
    if (n < 0) ok = false;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok && fd >= 0) ::unlink(path.c_str());
    return ok;
}

// Unpacks the module list's archive into `folder`/mods.d: only regular files named "mods.d/NAME.conf"
// ("./" before it allowed) are kept, each written as a new file; every other entry (folders, links, names
// with "..", absolute names) is passed over. Its size, entries and unpacked bytes are bounded.
Result<int> unpackModuleList(const std::string& archivePath, const std::string& folder, const RepositoryLimits& limits,
                             platform::TaskProgress& progress) {
    const std::string confs = folder + "/mods.d";
    if (::mkdir(confs.c_str(), 0700) != 0 && errno != EEXIST) return Error{std::strerror(errno)};
    struct archive* a = archive_read_new();
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_none(a);
    archive_read_support_format_tar(a);
    std::string failure;
    int kept = 0;
    if (archive_read_open_filename(a, archivePath.c_str(), 64 * 1024) != ARCHIVE_OK) {
        failure = archive_error_string(a) ? archive_error_string(a) : "not an archive";
    } else {
        std::uint64_t total = 0;
        struct archive_entry* entry = nullptr;
        int status = ARCHIVE_OK, entries = 0;
        while ((status = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
            if (++entries > kMaxListEntries || archive_filter_bytes(a, 0) > std::int64_t(limits.unpackedCatalogBytes)) {
                failure = "the module list unpacks to more than any module list holds";
                break;
            }
            if (entries % 256 == 0 && progress.cancelled()) {
                failure = "cancelled";
                break;
            }
            std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
            if (name.starts_with("./")) name.erase(0, 2);
            const bool wanted = archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry) &&
                                name.starts_with("mods.d/") && BoundedTransport::plainName(name.substr(7)) &&
                                name.ends_with(".conf") && archive_entry_size(entry) >= 0 &&
                                std::uint64_t(archive_entry_size(entry)) <= kMaxConfBytes;
            if (!wanted) continue;  // the next header skips its data
            if (writeEntry(a, confs + "/" + name.substr(7), kMaxConfBytes, total, limits.unpackedCatalogBytes)) ++kept;
        }
        if (failure.empty() && status != ARCHIVE_EOF)
            failure = archive_error_string(a) ? archive_error_string(a) : "a damaged archive";
    }
    archive_read_free(a);
    if (!failure.empty()) return Error{failure};
    return kept;
}

// Fetches the repository's module list ("mods.d.tar.gz") into the install source's folder and unpacks it.
Result<void> fetchModuleList(Session& s) {
    const std::string folder = s.source->localShadow.c_str();
    const std::string archivePath = folder + "/mods.d.tar.gz";
    BoundedTransport transport(s.address->host.c_str(), &s.reporter, s.budget, s.address->type == "FTP");
    transport.setUnverifiedPeerAllowed(false);
    transport.setPassive(true);
    if (transport.getURL(archivePath.c_str(),
                         (s.address->scheme + s.address->host + s.address->directory + "/mods.d.tar.gz").c_str()) != 0)
        return Error{s.budget.failure.empty() ? "no answer" : s.budget.failure};
    auto unpacked = unpackModuleList(archivePath, folder, s.limits, *s.budget.progress);
    ::unlink(archivePath.c_str());
    if (!unpacked) return Error{unpacked.error()};
    return {};
}

Result<void> openRepository(Session& s, const std::string& repository) {
    quietLibrary();
    s.address = parseAddress(repository);
    if (!s.address) return Error{"not a repository address: " + repository + " (http://, https:// or ftp://)"};
    if (s.work.path().empty()) return Error{"cannot create a temporary folder for the download: " + s.work.error()};
    s.manager = std::make_unique<Installer>(s.work.path() + "/manager", s.reporter, s.budget, s.limits.stallMillis);
    auto* source = new sword::InstallSource(s.address->type.c_str());
    source->caption = "repository";
    source->uid = "repository";
    source->source = s.address->host.c_str();
    source->directory = s.address->directory.c_str();
    source->localShadow = (s.work.path() + "/manager/repository").c_str();
    if (auto made = s.files.createDir(s.work.path() + "/manager/repository"); !made) return made;
    s.manager->sources["repository"] = source;  // the manager deletes its sources
    s.source = source;
    auto fetched = fetchModuleList(s);
    if (s.reporter.cancelled()) return Error{"cancelled"};
    if (!fetched)
        return Error{"the repository " + repository + " cannot be reached or sent no module list (" + fetched.error() +
                     ")"};
    s.source->flush();
    if (s.source->getMgr()->getModules().empty())
        return Error{"the repository " + repository + " sent no module list it can read"};
    return {};
}

bool isBible(const sword::SWModule& m) {
    return std::string(m.getType()) == sword::SWMgr::MODTYPE_BIBLES;
}

platform::RepositoryModule describe(const sword::SWModule& m) {
    const auto entry = [&](const char* key) {
        const char* value = m.getConfigEntry(key);
        return std::string(value ? value : "");
    };
    return {m.getName() ? m.getName() : "", m.getLanguage() ? m.getLanguage() : "",
            m.getDescription() ? m.getDescription() : "", entry("DistributionLicense"), entry("About"), isBible(m)};
}

// Whether a module's data path is a plain relative folder under "modules/": no "..", nothing absolute.
bool plainDataPath(std::string path) {
    if (path.starts_with("./")) path.erase(0, 2);
    if (!path.starts_with("modules/")) return false;
    if (std::any_of(path.begin(), path.end(),
                    [](char c) { return c == '\\' || static_cast<unsigned char>(c) < ' ' || c == 0x7f; }))
        return false;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        const std::string_view part(path.data() + at, slash - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = slash + 1;
    }
    return true;
}

// Refuses a module whose configuration would make the install manager read, write or remove anything
// outside the session's folder: a data path that leaves it, a list of files of its own, a prefix path.
Result<void> checkPlacement(const sword::SWModule& m, const std::string& name, const std::string& folder) {
    const sword::ConfigEntMap& config = m.getConfig();
    const auto count = [&](const char* key) { return config.count(key); };
    // The library sets the prefix and the absolute path itself, from the folder it read the list from.
    const auto prefix = config.find("PrefixPath");
    if (count("File") > 0 || count("DataPath") != 1 || count("PrefixPath") > 1 || count("AbsoluteDataPath") > 1 ||
        (prefix != config.end() && std::string(prefix->second.c_str()) != folder + "/"))
        return Error{name + " names its files in a way this app does not install"};
    if (!plainDataPath(config.find("DataPath")->second.c_str()))
        return Error{name + " places its data outside the module folders (" +
                     std::string(config.find("DataPath")->second.c_str()) + ")"};
    const auto absolute = config.find("AbsoluteDataPath");
    if (absolute != config.end() && !BoundedTransport::inside(folder, absolute->second.c_str()))
        return Error{name + " places its data outside the download's folder"};
    return {};
}

// The bytes a module may take to download: the size its configuration gives, with a margin, or the fixed cap.
std::uint64_t moduleCap(const sword::SWModule& m, const RepositoryLimits& limits) {
    const char* size = m.getConfigEntry("InstallSize");
    if (!size) return limits.moduleBytes;
    char* end = nullptr;
    errno = 0;
    const unsigned long long declared = std::strtoull(size, &end, 10);
    if (errno != 0 || end == size || declared == 0) return limits.moduleBytes;
    return std::min<std::uint64_t>(limits.moduleBytes, declared + declared / 4 + 1024u * 1024u);
}

std::uint32_t littleEndian32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A configuration's value as the module library compares it: without regard to case.
std::string upperEntry(const sword::SWModule& m, const char* key, const char* absent) {
    const char* given = m.getConfigEntry(key);
    std::string value = given ? given : absent;
    for (char& c : value) c = char(std::toupper(static_cast<unsigned char>(c)));
    return value;
}

// Whether a verse module reads its text from compressed blocks (the drivers "zText" and "zText4").
bool compressedDriver(const sword::SWModule& m) {
    const std::string driver = upperEntry(m, "ModDrv", "");
    return driver == "ZTEXT" || driver == "ZTEXT4";
}

// How a verse module compresses its blocks, from its configuration's "CompressType" (none given means LZSS).
enum class Compression { Lzss, Zip, Bzip2, Xz };

std::optional<Compression> compressionNamed(std::string type) {
    for (char& c : type) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (type == "LZSS") return Compression::Lzss;
    if (type == "ZIP") return Compression::Zip;
    if (type == "BZIP2") return Compression::Bzip2;
    if (type == "XZ") return Compression::Xz;
    return std::nullopt;
}

std::optional<Compression> compressionOf(const sword::SWModule& m) {
    const char* given = m.getConfigEntry("CompressType");
    return compressionNamed(given ? given : "LZSS");
}

bool knownCompression(const char* type) { return compressionNamed(type).has_value(); }

// What one block unpacks to, counted as it is inflated and never kept: stops as soon as it passes `cap`
// (then over `cap`). A block that does not inflate gives what came before the fault: the library says the
// module is damaged when it reads it.
std::uint64_t unpackedSize(Compression kind, std::vector<unsigned char>& in, std::uint64_t cap) {
    std::vector<unsigned char> out(64 * 1024);
    std::uint64_t got = 0;
    switch (kind) {
    case Compression::Lzss:
        // An LZSS block is not inflated here: each flag byte leads 8 items, a literal byte or a 2-byte
        // reference to at most 18 bytes, so a block never unpacks to more than 9 times its size.
        return std::uint64_t(in.size()) * 9;
    case Compression::Zip: {
        z_stream z{};
        if (inflateInit(&z) != Z_OK) return 0;
        z.next_in = in.data();
        z.avail_in = uInt(in.size());
        for (int status = Z_OK; status == Z_OK && got <= cap;) {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            status = inflate(&z, Z_NO_FLUSH);
            got += out.size() - z.avail_out;
            if (z.avail_out != 0 && z.avail_in == 0) break;  // cut short or ended
        }
        inflateEnd(&z);
        return got;
    }
    case Compression::Bzip2: {
        bz_stream b{};
        if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK) return 0;
        b.next_in = reinterpret_cast<char*>(in.data());
        b.avail_in = unsigned(in.size());
        for (int status = BZ_OK; status == BZ_OK && got <= cap;) {
            b.next_out = reinterpret_cast<char*>(out.data());
            b.avail_out = unsigned(out.size());
            status = BZ2_bzDecompress(&b);
            got += out.size() - b.avail_out;
            if (b.avail_out != 0 && b.avail_in == 0) break;
        }
        BZ2_bzDecompressEnd(&b);
        return got;
    }
    case Compression::Xz: {
        // The decoder's own memory is bounded too: a stream that asks for a larger dictionary is not read.
        lzma_stream x = LZMA_STREAM_INIT;
        if (lzma_stream_decoder(&x, kMaxXzDecoderBytes, LZMA_CONCATENATED) != LZMA_OK) return 0;
        x.next_in = in.data();
        x.avail_in = in.size();
        for (lzma_ret status = LZMA_OK; status == LZMA_OK && got <= cap;) {
            x.next_out = out.data();
            x.avail_out = out.size();
            status = lzma_code(&x, x.avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
            got += out.size() - x.avail_out;
            if (status == LZMA_MEMLIMIT_ERROR) got = cap + 1;
        }
        lzma_end(&x);
        return got;
    }
    }
    return 0;
}

// Weighs every block of a compressed verse module ("ot"/"nt": the .bzs index of 12-byte entries, offset,
// size and unpacked size, into the .bzz data) without keeping what it unpacks to, and refuses the module
// when a block, or all of them together, would unpack to more than any Bible, or a block is larger than any
// Bible's.
Result<void> checkCompressedBlocks(const std::string& folder, const std::string& name, Compression kind,
                                   platform::TaskProgress& progress) {
    const std::string tooMuch = name + " is damaged: its text unpacks to more than any Bible holds";
    std::uint64_t total = 0;
    std::vector<unsigned char> in;
    for (const char* part : {"ot", "nt"}) {
        const std::string index = folder + "/" + part + ".bzs", data = folder + "/" + part + ".bzz";
        const int ifd = ::open(index.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (ifd < 0) continue;
        const int dfd = ::open(data.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (dfd < 0) {
            ::close(ifd);
            continue;
        }
        struct stat st {};
        const std::uint64_t dataSize = ::fstat(dfd, &st) == 0 ? std::uint64_t(st.st_size) : 0;
        unsigned char entry[12];
        std::string failure;
        while (failure.empty() && ::read(ifd, entry, sizeof entry) == ssize_t(sizeof entry)) {
            if (progress.cancelled()) {
                failure = "cancelled";
                break;
            }
            const std::uint32_t offset = littleEndian32(entry), size = littleEndian32(entry + 4);
            // A block that lies past the end of the data is cut short: the library finds no text there.
            if (size == 0 || std::uint64_t(offset) + size > dataSize) continue;
            if (size > kMaxBlockBytes) {
                failure = name + " is damaged: a block of its text is larger than any Bible";
                break;
            }
            in.resize(size);
            const ssize_t got = ::pread(dfd, in.data(), size, off_t(offset));
            if (got <= 0) continue;
            in.resize(std::size_t(got));
            const std::uint64_t block = unpackedSize(kind, in, kMaxBlockBytes);
            if (block > kMaxBlockBytes || total + block > kMaxUnpackedModuleBytes) failure = tooMuch;
            total += block;
        }
        ::close(ifd);
        ::close(dfd);
        if (!failure.empty()) return Error{failure};
    }
    return {};
}

// Reads a verse index of `entry`-byte entries and refuses the module when one names a verse larger than the
// text could hold: for the plain drivers ("RawText": offset and 2-byte size, "RawText4": offset and 4-byte
// size, into the data file "ot"/"nt") one that reaches past the data; for the compressed ones ("zText":
// block, offset and 2-byte size, "zText4": a 4-byte size, into the unpacked block) one larger than any
// block. The library would make room for the size the index claims before reading it.
Result<void> checkVerseIndex(const std::string& folder, const std::string& name, const std::string& driver) {
    const bool raw = driver == "RAWTEXT" || driver == "RAWTEXT4";
    const bool wide = driver == "RAWTEXT4" || driver == "ZTEXT4";
    if (!raw && driver != "ZTEXT" && driver != "ZTEXT4") return {};
    const std::size_t entrySize = raw ? (wide ? 8 : 6) : (wide ? 12 : 10);
    const std::string failure = name + " is damaged: its index names a verse larger than its text";
    for (const char* part : {"ot", "nt"}) {
        const std::string index = folder + "/" + part + (raw ? ".vss" : ".bzv");
        const int fd = ::open(index.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        std::uint64_t dataSize = 0;
        if (raw) {
            struct stat st {};
            const std::string data = folder + "/" + part;
            if (::stat(data.c_str(), &st) == 0) dataSize = std::uint64_t(st.st_size);
        }
        std::vector<unsigned char> buffer(entrySize * 4096);
        bool bad = false;
        off_t offset = 0;
        for (ssize_t got; !bad && (got = ::pread(fd, buffer.data(), buffer.size(), offset)) >= ssize_t(entrySize);) {
            for (std::size_t at = 0; at + entrySize <= std::size_t(got); at += entrySize) {
                const unsigned char* e = buffer.data() + at;
                const std::size_t sizeAt = raw ? 4 : 8;
                const std::uint64_t size =
                    wide ? littleEndian32(e + sizeAt) : std::uint64_t(e[sizeAt]) | std::uint64_t(e[sizeAt + 1]) << 8;
                if (size == 0) continue;
                if (raw ? std::uint64_t(littleEndian32(e)) + size > dataSize : size > kMaxBlockBytes) {
                    bad = true;
                    break;
                }
            }
            // An entry cut at the end of a read is read whole with the next one.
            offset += off_t(std::size_t(got) - std::size_t(got) % entrySize);
        }
        ::close(fd);
        if (bad) return Error{failure};
    }
    return {};
}

}  // namespace

Result<std::vector<platform::RepositoryModule>> ModuleLibraryRepositories::catalog(const std::string& repository,
                                                                                   platform::TaskProgress& progress) {
    Session s(files_, progress, limits_, limits_.catalogMillis);
    if (auto open = openRepository(s, repository); !open) return Error{open.error()};
    std::vector<platform::RepositoryModule> out;
    for (const auto& [name, module] : s.source->getMgr()->getModules())
        if (module) out.push_back(describe(*module));
    return out;
}

Result<platform::DownloadedModule> ModuleLibraryRepositories::download(const std::string& repository,
                                                                       const std::string& name, std::size_t maxVerses,
                                                                       platform::TaskProgress& progress) {
    if (!BoundedTransport::plainName(name)) return Error{"not a module name: " + name};
    Session s(files_, progress, limits_, limits_.downloadMillis);
    if (auto open = openRepository(s, repository); !open) return Error{open.error()};
    sword::SWModule* offered = s.source->getMgr()->getModule(name.c_str());
    if (!offered) {
        // The library makes no module of a configuration whose compression it does not know: say so.
        const sword::SectionMap& sections = s.source->getMgr()->config->getSections();
        const auto section = sections.find(name.c_str());
        const auto compress = section == sections.end() ? sword::ConfigEntMap::const_iterator()
                                                        : section->second.find("CompressType");
        if (section != sections.end() && compress != section->second.end() &&
            !knownCompression(compress->second.c_str()))
            return Error{name + " compresses its text in a way this app does not read (CompressType=" +
                         std::string(compress->second.c_str()) + ")"};
        return Error{"the repository offers no module " + name};
    }
    if (!isBible(*offered)) return Error{name + " is not a Bible"};
    const char* cipher = offered->getConfigEntry("CipherKey");
    if (cipher) return Error{name + " is locked (it needs a key from its publisher)"};
    if (auto placed = checkPlacement(*offered, name, s.source->localShadow.c_str()); !placed)
        return Error{placed.error()};
    // The compressed drivers ("zText", "zText4") read blocks; the others read their text as it lies.
    const bool compressed = compressedDriver(*offered);
    const std::optional<Compression> compression = compressionOf(*offered);
    if (compressed && !compression)
        return Error{name + " compresses its text in a way this app does not read (CompressType=" +
                     std::string(offered->getConfigEntry("CompressType")) + ")"};
    platform::DownloadedModule got;
    got.module = describe(*offered);
    s.budget.maxBytes = s.budget.used + moduleCap(*offered, limits_);

    const std::string library = s.work.path() + "/library";
    if (auto made = files_.createDir(library + "/mods.d"); !made) return Error{made.error()};
    progress.report(0);
    {
        sword::SWMgr destination(library.c_str(), true, nullptr, false, false);
        const int status = s.manager->installModule(&destination, nullptr, name.c_str(), s.source);
        if (progress.cancelled()) return Error{"cancelled"};
        if (status != 0 || !s.budget.failure.empty())
            return Error{"the download of " + name + " did not complete: " +
                         (s.budget.failure.empty() ? "the repository stopped answering or sent a damaged file (error " +
                                                         std::to_string(status) + ")"
                                                   : s.budget.failure)};
    }
    {
        std::string data = offered->getConfigEntry("DataPath");
        if (data.starts_with("./")) data.erase(0, 2);
        if (compressed) {
            if (auto checked = checkCompressedBlocks(library + "/" + data, name, *compression, progress); !checked)
                return Error{checked.error()};
        }
        if (auto checked = checkVerseIndex(library + "/" + data, name, upperEntry(*offered, "ModDrv", "")); !checked)
            return Error{checked.error()};
    }
    sword::SWMgr installed(library.c_str(), true, nullptr, false, false);
    for (const char* option : {"Footnotes", "Cross-references", "Headings", "Strong's Numbers", "Morphological Tags",
                               "Lemmas", "Word Javascript", "Morpheme Segmentation", "Glosses"})
        installed.setGlobalOption(option, "Off");
    sword::SWModule* module = installed.getModule(name.c_str());
    if (!module) return Error{"the download of " + name + " left no readable module"};
    module->setSkipConsecutiveLinks(true);
    std::uint64_t textBytes = 0;
    for (module->setPosition(sword::TOP); !module->popError(); module->increment()) {
        // Reading a verse is quick: a stop is looked for once every thousand or so.
        if (got.verses.size() % kVersesBetweenLooks == 0 && progress.cancelled()) return Error{"cancelled"};
        const auto* key = dynamic_cast<const sword::VerseKey*>(module->getKey());
        if (!key) return Error{name + " is not ordered by verses"};
        if (got.verses.size() >= maxVerses) break;
        got.verses.push_back({key->getOSISBookName(), key->getChapter(), key->getVerse(), module->stripText()});
        textBytes += got.verses.back().text.size();
        if (textBytes > kMaxModuleTextBytes) return Error{name + " is damaged: it holds more text than any Bible"};
    }
    return got;
}

}  // namespace quorane::backend
