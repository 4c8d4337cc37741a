#pragma once
// Errors as values at module boundaries: a Result holds either a value or the
// error text that the page or the log will show.
#include <string>
#include <utility>
#include <variant>

namespace tidewell::shell {

struct Error {
    std::string message;
};

struct Unit {};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}     // NOLINT(google-explicit-constructor)
    Result(Error error) : m_value(std::move(error)) {} // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(m_value); }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<T>(m_value); }
    const T& value() const& { return std::get<T>(m_value); }
    T&& value() && { return std::get<T>(std::move(m_value)); }
    [[nodiscard]] const std::string& error() const { return std::get<Error>(m_value).message; }

private:
    std::variant<T, Error> m_value;
};

inline Error make_error(std::string message) {
    return Error{std::move(message)};
}

} // namespace tidewell::shell
