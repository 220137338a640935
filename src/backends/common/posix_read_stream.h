/*
 * Declares a stream that only open() can create, so an object starts with an open descriptor of
 * its own; copying is deleted because two copies would close the same one.
 */
#pragma once
// A file on a POSIX file system opened for reading.
#include <memory>
#include <string>

#include "platform/read_stream.h"
#include "platform/result.h"

namespace quorane::backend {

class PosixReadStream final : public platform::ReadStream {
public:
    static Result<std::unique_ptr<PosixReadStream>> open(const std::string& path);
    ~PosixReadStream() override;
    PosixReadStream(const PosixReadStream&) = delete;
    PosixReadStream& operator=(const PosixReadStream&) = delete;

    Result<std::size_t> read(std::span<std::uint8_t> buffer) override;
    std::uint64_t size() const override { return size_; }
    Result<void> seek(std::uint64_t offset) override;

private:
    PosixReadStream(std::string path, int fd, std::uint64_t size) : path_(std::move(path)), fd_(fd), size_(size) {}

    std::string path_;
    int fd_ = -1;
    // Fixed at opening: a file that grows later can be read past it.
    std::uint64_t size_ = 0;
};

}  // namespace quorane::backend
