#pragma once
// A value or an error message, for operations that can fail with a reason worth telling.
#include <optional>
#include <string>
#include <utility>

namespace quorane {

namespace platform {
// Why a file could not be written, for a message the user can act on: the disk is full, writing there is
// not permitted, a folder stands where the file goes, or something else (the text says what).
enum class FileError { None, NoSpace, NotPermitted, IsFolder, Other };
}  // namespace platform

struct Error {
    std::string message;
    platform::FileError file = platform::FileError::None;
};

template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error.message)), file_(error.file) {}

    explicit operator bool() const { return value_.has_value(); }
    bool ok() const { return value_.has_value(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }
    platform::FileError fileError() const { return file_; }
    // The error again, its cause kept, to be passed on as another Result's.
    Error failure() const { return Error{error_, file_}; }

private:
    std::optional<T> value_;
    std::string error_;
    platform::FileError file_ = platform::FileError::None;
};

template <>
class Result<void> {
public:
    Result() = default;
    Result(Error error) : failed_(true), error_(std::move(error.message)), file_(error.file) {}
    explicit operator bool() const { return !failed_; }
    bool ok() const { return !failed_; }
    const std::string& error() const { return error_; }
    platform::FileError fileError() const { return file_; }
    Error failure() const { return Error{error_, file_}; }

private:
    bool failed_ = false;
    std::string error_;
    platform::FileError file_ = platform::FileError::None;
};

}  // namespace quorane
