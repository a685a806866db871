// Errors as values: every fallible operation returns ErrorOr<T>, whose error
// carries the exact text the caller shows, and optionally the error that caused it.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>

namespace vantrel {

struct Error {
    std::string message;
    std::shared_ptr<const Error> cause;

    Error() = default;
    explicit Error(std::string text) : message(std::move(text)) {}
    Error(std::string text, Error because)
        : message(std::move(text)), cause(std::make_shared<const Error>(std::move(because))) {}

    // "<strerror text> (os error N)", the form the system uses for OS failures.
    static Error from_errno(int err);
    static Error from_errno_with_context(int err, std::string context);

    // The message followed by each cause: "outer: inner: innermost".
    [[nodiscard]] std::string chain() const;
    // The debugging rendering: the message in double quotes, followed by
    // "\n\nCaused by:\n    cause" lines when there are causes.
    [[nodiscard]] std::string debug() const;
};

template <class T = void>
using ErrorOr = std::expected<T, Error>;

inline std::unexpected<Error> make_error(std::string text) {
    return std::unexpected<Error>(Error(std::move(text)));
}
inline std::unexpected<Error> make_error(Error error) {
    return std::unexpected<Error>(std::move(error));
}

}  // namespace vantrel

// TRY(expr): evaluates an ErrorOr expression; returns its error from the enclosing
// function, or yields its value. CO_TRY is the same for coroutines.
#define TRY(expr)                                                          \
    ({                                                                     \
        auto _vantrel_try = (expr);                                        \
        if (!_vantrel_try) [[unlikely]]                                    \
            return ::std::unexpected(::std::move(_vantrel_try).error());   \
        ::std::move(_vantrel_try).value();                                 \
    })

#define CO_TRY(expr)                                                       \
    ({                                                                     \
        auto _vantrel_try = (expr);                                        \
        if (!_vantrel_try) [[unlikely]]                                    \
            co_return ::std::unexpected(::std::move(_vantrel_try).error()); \
        ::std::move(_vantrel_try).value();                                 \
    })
