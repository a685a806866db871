// The requests an application hands to the HTTP commands, read from JSON objects (or arrays of
// their fields in order). Keys other than these are ignored; a key given twice in an object
// takes its later value, and so does a header name given twice.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "base/json/record.h"
#include "sdk/http/http_texts.h"

namespace vantrel::sdk::http {

struct HttpRequest {
    std::string url;
    std::string method;                         // "GET" when absent
    std::map<std::string, std::string> headers;  // ordered by name, byte order
    std::optional<std::string> body_base64;     // none: no body
    std::uint64_t timeout_ms = default_request_timeout_ms;
};

struct HttpProbeRequest {
    std::string url;
    std::uint64_t timeout_ms = default_probe_timeout_ms;
};

}  // namespace vantrel::sdk::http

template <>
struct vantrel::json::Record<vantrel::sdk::http::HttpRequest> {
    using R = sdk::http::HttpRequest;
    static constexpr std::string_view name = "HttpRequest";
    static constexpr auto fields =
        std::make_tuple(required("url", &R::url), defaulted("method", &R::method, "GET"),
                        defaulted("headers", &R::headers), optional("bodyBase64", &R::body_base64),
                        defaulted("timeoutMs", &R::timeout_ms, sdk::http::default_request_timeout_ms));
};

template <>
struct vantrel::json::Record<vantrel::sdk::http::HttpProbeRequest> {
    using R = sdk::http::HttpProbeRequest;
    static constexpr std::string_view name = "HttpProbeRequest";
    static constexpr auto fields = std::make_tuple(
        required("url", &R::url), defaulted("timeoutMs", &R::timeout_ms, sdk::http::default_probe_timeout_ms));
};

// Read as records after dropping the earlier members of a repeated key.
template <>
struct vantrel::json::Decoder<vantrel::sdk::http::HttpRequest> {
    static ErrorOr<sdk::http::HttpRequest> decode(const Node& node);
};
template <>
struct vantrel::json::Decoder<vantrel::sdk::http::HttpProbeRequest> {
    static ErrorOr<sdk::http::HttpProbeRequest> decode(const Node& node);
};
