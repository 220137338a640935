#include "backends/common/file_copier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "backends/common/posix_write_stream.h"

namespace quorane::backend {
namespace {

std::string errnoText(int e) {
    return std::generic_category().message(e);
}

}  // namespace

Result<std::uint64_t> PosixFileCopier::copy(const std::string& from, const std::string& to,
                                            platform::TaskProgress& progress) {
    // O_NONBLOCK: opening a pipe must not wait for a writer; the type check below refuses it anyway.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return Error{"cannot open " + from + ": " + errnoText(errno)};
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return Error{from + " is not a regular file"};
    }
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
    const std::uint64_t total = std::uint64_t(st.st_size);
    std::uint64_t copied = 0;

    // The copy goes through the file layer's write stream: a temporary file beside the destination, synced and
    // renamed over it at the end, removed when the copy fails or stops.
    auto out = PosixWriteStream::open(to);
    if (!out) {
        ::close(in);
        return Error{out.error()};
    }
    auto abandon = [&](const std::string& why) {
        ::close(in);
        return Result<std::uint64_t>(Error{why});
    };

    std::vector<std::uint8_t> buffer(kChunk);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot read " + from + ": " + errnoText(errno));
        }
        if (n == 0) break;
        if (auto written = (*out)->write(std::span(buffer.data(), std::size_t(n))); !written)
            return abandon(written.error());
        copied += std::uint64_t(n);
        if (total > 0) progress.report(double(copied) / double(total));
        // Between two chunks the copy can stop; once every byte is read there is nothing left to save.
        if (copied < total && progress.cancelled()) return abandon("the copy of " + from + " was cancelled");
    }
    ::close(in);
    if (auto committed = (*out)->commit(); !committed) return Error{committed.error()};
    return copied;
}

}  // namespace quorane::backend
