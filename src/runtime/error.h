// Error codes of the runtime's primitives, in their own boost::system category,
// so they compare like Asio's own: `if (ec == rt::error::closed) ...`.
#pragma once

#include <type_traits>

#include <boost/system/error_code.hpp>

namespace vantrel::rt::error {

enum runtime_errors {
    // The other end of a channel, one-shot or watch is gone (or was closed),
    // and nothing is left to receive.
    closed = 1,
};

const boost::system::error_category& runtime_category() noexcept;

inline boost::system::error_code make_error_code(runtime_errors e) noexcept {
    return {static_cast<int>(e), runtime_category()};
}

}  // namespace vantrel::rt::error

template <>
struct boost::system::is_error_code_enum<vantrel::rt::error::runtime_errors> : std::true_type {};
