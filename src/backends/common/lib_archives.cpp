/*
 * Fits libarchive and libcrypto to the platform's archive and digest interfaces. openRead() and
 * openWrite() build an object, run its open() and hand it out only when that worked; on failure
 * its destructor frees the handle. A reader is driven by next(), then read() until it gives 0,
 * then next() again. A writer is driven by add(), then write() for that entry's bytes, and
 * finish() at the end. Data is pulled or pushed as these calls run, so the caller's stream must
 * outlive the object.
 */
#include "backends/common/lib_archives.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include "backends/common/archive_streams.h"

namespace quorane::backend {
namespace {

using platform::ArchiveEntryKind;

constexpr std::size_t kChunk = 256 * 1024;

// libarchive may have no text for a failure and return null, from which a std::string must not be
// built.
std::string archiveError(struct archive* a) {
    const char* e = archive_error_string(a);
    return e ? e : "unknown error";
}

class LibArchiveReader final : public platform::ArchiveReader {
public:
    explicit LibArchiveReader(platform::ReadStream& in) : a_(archive_read_new()), source_(in, kChunk) {}
    // Freeing an open archive closes it first, which can still call into source_. That works
    // because members are destroyed only after this body.
    ~LibArchiveReader() override { archive_read_free(a_); }
    LibArchiveReader(const LibArchiveReader&) = delete;
    LibArchiveReader& operator=(const LibArchiveReader&) = delete;

    Result<void> open() {
        // Formats and filters must be enabled before the source is opened, since libarchive
        // chooses among the enabled ones. Any other kind of archive is refused as unrecognized.
        archive_read_support_format_zip(a_);
        archive_read_support_format_tar(a_);
        archive_read_support_format_gnutar(a_);
        archive_read_support_filter_gzip(a_);
        archive_read_support_filter_none(a_);
        if (source_.open(a_) != ARCHIVE_OK) return Error{archiveError(a_)};
        return {};
    }

    Result<std::optional<platform::ArchiveEntry>> next() override {
        struct archive_entry* e = nullptr;
        const int status = archive_read_next_header(a_, &e);
        // The end of the archive is a success with an empty optional, which keeps it apart from an
        // error.
        if (status == ARCHIVE_EOF) return std::optional<platform::ArchiveEntry>();
        // Warnings count as failures too: an entry libarchive could partly recover ends the
        // reading.
        if (status != ARCHIVE_OK) return Error{archiveError(a_)};
        platform::ArchiveEntry entry;
        const char* name = archive_entry_pathname(e);
        entry.name = name ? name : "";
        switch (archive_entry_filetype(e)) {
            case AE_IFREG: entry.kind = ArchiveEntryKind::File; break;
            case AE_IFDIR: entry.kind = ArchiveEntryKind::Folder; break;
            case AE_IFLNK: entry.kind = ArchiveEntryKind::Link; break;
            default: entry.kind = ArchiveEntryKind::Other; break;
        }
        // A zip written as a stream may give an entry's size only after its data, so 0 means empty
        // or unknown. The real length comes from reading until read() gives 0.
        entry.size = archive_entry_size_is_set(e) ? static_cast<std::uint64_t>(archive_entry_size(e)) : 0;
        entry.modifiedSeconds = archive_entry_mtime_is_set(e) ? static_cast<std::int64_t>(archive_entry_mtime(e)) : 0;
        return std::optional(std::move(entry));
    }

    Result<std::size_t> read(std::span<std::uint8_t> buffer) override {
        const la_ssize_t n = archive_read_data(a_, buffer.data(), buffer.size());
        if (n < 0) return Error{archiveError(a_)};
        return static_cast<std::size_t>(n);
    }

    std::uint64_t consumed() const override {
        // Filter -1 is the one nearest the source, so for a gzipped tar this counts compressed
        // bytes taken in, not unpacked ones.
        const la_int64_t n = archive_filter_bytes(a_, -1);
        return n > 0 ? static_cast<std::uint64_t>(n) : 0;
    }

private:
    struct archive* a_;
    ArchiveSource source_;
};

class LibArchiveWriter final : public platform::ArchiveWriter {
public:
    explicit LibArchiveWriter(platform::WriteStream& out) : a_(archive_write_new()), sink_(out) {}
    ~LibArchiveWriter() override { archive_write_free(a_); }
    LibArchiveWriter(const LibArchiveWriter&) = delete;
    LibArchiveWriter& operator=(const LibArchiveWriter&) = delete;

    Result<void> open() {
        archive_write_set_format_zip(a_);
        if (sink_.open(a_) != ARCHIVE_OK) return Error{archiveError(a_)};
        return {};
    }

    Result<void> add(const platform::ArchiveEntry& entry, platform::ArchiveCompression compression) override {
        // The method is set for each entry and before its header, because the zip header records
        // it.
        if (compression == platform::ArchiveCompression::Store)
            archive_write_zip_set_compression_store(a_);
        else
            archive_write_zip_set_compression_deflate(a_);
        const bool folder = entry.kind == ArchiveEntryKind::Folder;
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, entry.name.c_str());
        archive_entry_set_filetype(e, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(e, folder ? 0700 : 0600);
        // The size must match what write() is given afterwards: with 10 declared, a write of 12
        // bytes is taken only in part and reported as an error.
        archive_entry_set_size(e, folder ? 0 : static_cast<la_int64_t>(entry.size));
        // next() gives 0 for an unknown time, so 0 is written as no time rather than as 1970.
        if (entry.modifiedSeconds > 0) archive_entry_set_mtime(e, static_cast<time_t>(entry.modifiedSeconds), 0);
        const int header = archive_write_header(a_, e);
        archive_entry_free(e);
        if (header != ARCHIVE_OK) return Error{archiveError(a_)};
        return {};
    }

    Result<void> write(std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return {};
        if (archive_write_data(a_, bytes.data(), bytes.size()) != static_cast<la_ssize_t>(bytes.size()))
            return Error{archiveError(a_)};
        return {};
    }

    // Writes the zip's central directory, without which readers cannot list the entries. The
    // destructor would also close the archive but has no way to report a failure, so success is
    // known only from here.
    Result<void> finish() override {
        if (archive_write_close(a_) != ARCHIVE_OK) return Error{archiveError(a_)};
        return {};
    }

private:
    struct archive* a_;
    ArchiveSink sink_;
};

class EvpSha256 final : public platform::Digest {
public:
    EvpSha256() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }
    ~EvpSha256() override { EVP_MD_CTX_free(ctx_); }
    EvpSha256(const EvpSha256&) = delete;
    EvpSha256& operator=(const EvpSha256&) = delete;

    void add(std::span<const std::uint8_t> bytes) override { EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()); }
    // Ends the digest: the context takes no more data after this, so it is for one call, after the
    // last add(). The 32 bytes of SHA-256 become 64 lowercase digits.
    std::string hex() override {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_DigestFinal_ex(ctx_, digest, &n);
        static const char* const kHex = "0123456789abcdef";
        std::string out;
        for (unsigned int i = 0; i < n; ++i) {
            // The high half goes first: 0xA7 gives 10 and then 7, so "a7".
            out += kHex[digest[i] >> 4];
            out += kHex[digest[i] & 15];
        }
        return out;
    }

private:
    EVP_MD_CTX* ctx_;
};

}  // namespace

Result<std::unique_ptr<platform::ArchiveReader>> LibArchives::openRead(platform::ReadStream& in) {
    auto reader = std::make_unique<LibArchiveReader>(in);
    if (auto r = reader->open(); !r) return Error{r.error()};
    return std::unique_ptr<platform::ArchiveReader>(std::move(reader));
}

Result<std::unique_ptr<platform::ArchiveWriter>> LibArchives::openWrite(platform::WriteStream& out) {
    auto writer = std::make_unique<LibArchiveWriter>(out);
    if (auto r = writer->open(); !r) return Error{r.error()};
    return std::unique_ptr<platform::ArchiveWriter>(std::move(writer));
}

std::unique_ptr<platform::Digest> LibArchives::sha256() { return std::make_unique<EvpSha256>(); }

}  // namespace quorane::backend
