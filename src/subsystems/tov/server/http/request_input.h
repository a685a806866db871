// Taking a handler's input from the request: the query string as a record, a JSON body as a
// record, and header values. A failure is the answer itself (400, 415 or 422 with its text).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <boost/beast/http/status.hpp>

#include "base/json/node.h"
#include "base/json/reader.h"
#include "subsystems/tov/server/http/responses.h"
#include "subsystems/tov/server/models/requests.h"

namespace vantrel::tov {

// The query string of a request target ("" without one).
std::string_view query_of(std::string_view target);

// GET "/api/pco" and "/api/ready": cookie, cmd, wait. GET "/api/file": the FileQuery fields.
std::variant<Info, HttpResponse> query_info(std::string_view query);
std::variant<FileQuery, HttpResponse> query_file(std::string_view query);

// A header's whole value when every byte is a tab or printable ASCII (0x20-0x7E); else nothing.
std::optional<std::string> printable_header(const HttpRequest& request, std::string_view name);

// The content type must be application/json or application/<x>+json (parameters allowed).
bool is_json_content_type(std::string_view content_type);

// The body as a record: 415 for another content type, 400 for text that is no JSON, 422 for
// JSON that does not fit the record.
template <class T>
std::variant<T, HttpResponse> json_body(const HttpRequest& request) {
    namespace http = boost::beast::http;
    if (!is_json_content_type(request[http::field::content_type]))
        return text_response(http::status::unsupported_media_type,
                             "Expected request with `Content-Type: application/json`");
    auto node = json::parse(request.body());
    if (!node)
        return text_response(http::status::bad_request,
                             "Failed to parse the request body as JSON: " + node.error().message);
    auto record = json::decode<T>(*node);
    if (!record)
        return text_response(http::status::unprocessable_entity,
                             "Failed to deserialize the JSON body into the target type: " + record.error().message);
    return std::move(*record);
}

}  // namespace vantrel::tov
