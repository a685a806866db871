// The time limit an application gives an exchange.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "base/error.h"
#include "sdk/http/http_texts.h"

namespace vantrel::sdk::http {

// 1 to 120000 milliseconds; otherwise "HTTP timeout must be between 1 and 120000 ms".
inline ErrorOr<std::chrono::milliseconds> checked_time_limit(std::uint64_t milliseconds) {
    if (milliseconds < 1 || milliseconds > max_timeout_ms)
        return make_error(fmt::format(fmt::runtime(texts::timeout_range), max_timeout_ms));
    return std::chrono::milliseconds(milliseconds);
}

}  // namespace vantrel::sdk::http
