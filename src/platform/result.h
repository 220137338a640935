/*
 * Success is decided by whether a value is held, not by the error text, so callers test ok() or
 * the bool conversion before reading either side.
 */
#pragma once
// A value or an error message, for operations that can fail with a reason worth telling.
#include <optional>
#include <string>
#include <utility>

namespace quorane {

struct Error {
    std::string message;
};

template <typename T>
class Result {
public:
    // Both constructors are implicit, so a function can return a plain T or an Error directly.
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error.message)) {}

    explicit operator bool() const { return value_.has_value(); }
    bool ok() const { return value_.has_value(); }
    // Requires ok(): this and the operators below dereference the optional unchecked, which is
    // undefined behaviour after a failure.
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class Result<void> {
public:
    Result() = default;
    Result(Error error) : failed_(true), error_(std::move(error.message)) {}
    explicit operator bool() const { return !failed_; }
    bool ok() const { return !failed_; }
    const std::string& error() const { return error_; }

private:
    // A flag of its own, so an Error with an empty message still counts as failure.
    bool failed_ = false;
    std::string error_;
};

}  // namespace quorane
