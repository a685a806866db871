// The texts and limits of the HTTP commands ("{}" stands for the detail each one names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantrel::sdk::http {

inline constexpr std::string_view permission = "http:request";
inline constexpr std::uint64_t max_timeout_ms = 120000;
inline constexpr std::uint64_t default_request_timeout_ms = 30000;
inline constexpr std::uint64_t default_probe_timeout_ms = 3000;
// A request body and a response body may each be exactly this long.
inline constexpr std::size_t max_body_bytes = 16777216;

}  // namespace vantrel::sdk::http

namespace vantrel::sdk::http::texts {

inline constexpr std::string_view invalid_url = "invalid HTTP URL: {}";
inline constexpr std::string_view relative_url = "relative URL without a base";
inline constexpr std::string_view scheme_not_http = "HTTP SDK URLs must use http or https";
inline constexpr std::string_view invalid_method = "invalid HTTP method: {}";
inline constexpr std::string_view invalid_method_detail = "invalid HTTP method";
inline constexpr std::string_view method_not_allowed = "HTTP method {} is not allowed";
inline constexpr std::string_view timeout_range = "HTTP timeout must be between 1 and {} ms";
// A header that frames or routes the message, which only the client may write (request.cpp).
inline constexpr std::string_view header_not_allowed = "HTTP header {} cannot be set by an application";
inline constexpr std::string_view invalid_body = "invalid HTTP request body: {}";
inline constexpr std::string_view request_body_too_large = "HTTP request body exceeds {} bytes";
inline constexpr std::string_view request_failed = "HTTP request failed: {}";
inline constexpr std::string_view response_body_too_large = "HTTP response body exceeds {} bytes";
inline constexpr std::string_view could_not_read = "could not read HTTP response: {}";
inline constexpr std::string_view task_failed = "HTTP task failed: {}";

// The client's descriptions of a failed exchange; " for url (<url>)" follows when the URL is known.
inline constexpr std::string_view builder_error = "builder error";
inline constexpr std::string_view sending_failed = "error sending request";
inline constexpr std::string_view redirect_failed = "error following redirect";
inline constexpr std::string_view body_failed = "request or response body error";

}  // namespace vantrel::sdk::http::texts
