#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tidewell::server {

// What went wrong at a module boundary; callers decide what it means for the user.
enum class ErrorKind { invalid, conflict, not_found, unavailable, internal };

struct Error {
    ErrorKind kind = ErrorKind::internal;
    std::string message;
};

struct Unit {};

// A value or an Error, for the boundaries between modules (storage, configuration).
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : m_data(std::move(value)) {}     // NOLINT(google-explicit-constructor)
    Result(Error error) : m_data(std::move(error)) {} // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_data); }
    const T& value() const& { return std::get<0>(m_data); }
    T&& value() && { return std::get<0>(std::move(m_data)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }

    [[nodiscard]] const Error& error() const { return std::get<1>(m_data); }

private:
    std::variant<T, Error> m_data;
};

} // namespace tidewell::server
