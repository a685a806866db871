/*
 * Turns a request's query string, headers and content type into typed values for the handlers. The
 * query functions first split the string into a map of fields, then convert the fields one by one,
 * and the first failure ends the work with a finished 400 response in place of the record. No
 * state is kept between calls.
 */
#include "subsystems/tov/server/http/request_input.h"

#include <fmt/format.h>

#include "base/text/utf8.h"
#include "subsystems/tov/server/http/query_string.h"

namespace vantrel::tov {

namespace http = boost::beast::http;

namespace {

constexpr std::string_view kQueryFailed = "Failed to deserialize query string: ";

// Absent, valid and malformed stay three different results: no field gives an empty optional,
// exactly "true" or "false" gives a value, and other text, such as "True" or "1", is an error.
ErrorOr<std::optional<bool>> query_bool(const std::map<std::string, std::string>& fields, const std::string& name) {
    auto it = fields.find(name);
    if (it == fields.end()) return std::optional<bool>{};
    if (it->second == "true") return std::optional<bool>{true};
    if (it->second == "false") return std::optional<bool>{false};
    return make_error("provided string was not `true` or `false`");
}

std::optional<std::string> query_text(const std::map<std::string, std::string>& fields, const std::string& name) {
    auto it = fields.find(name);
    if (it == fields.end()) return std::nullopt;
    return it->second;
}

HttpResponse query_refusal(const Error& error) {
    return text_response(http::status::bad_request, std::string(kQueryFailed) + error.message);
}

}  // namespace

// Only the first '?' splits, so "/api/file?file=a?b" gives "file=a?b". The view points into
// `target` and must not outlive it.
std::string_view query_of(std::string_view target) {
    auto q = target.find('?');
    return q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
}

std::variant<Info, HttpResponse> query_info(std::string_view query) {
    auto fields = read_query_fields(query, {"cookie", "cmd", "wait"});
    if (!fields) return query_refusal(fields.error());
    auto wait = query_bool(*fields, "wait");
    // This tests for an error, not for the flag: an absent or false `wait` passes, and `*wait`
    // below is still an optional.
    if (!wait) return query_refusal(wait.error());
    return Info{query_text(*fields, "cookie"), query_text(*fields, "cmd"), *wait};
}

std::variant<FileQuery, HttpResponse> query_file(std::string_view query) {
    auto fields = read_query_fields(query, {"file", "host", "cookie", "edit", "cmd", "wait"});
    if (!fields) return query_refusal(fields.error());
    auto edit = query_bool(*fields, "edit");
    if (!edit) return query_refusal(edit.error());
    auto wait = query_bool(*fields, "wait");
    if (!wait) return query_refusal(wait.error());
    return FileQuery{query_text(*fields, "file"), query_text(*fields, "host"), query_text(*fields, "cookie"),
                     *edit, query_text(*fields, "cmd"), *wait};
}

std::optional<std::string> printable_header(const HttpRequest& request, std::string_view name) {
    auto it = request.find(name);
    if (it == request.end()) return std::nullopt;
    std::string_view value = it->value();
    for (unsigned char c : value)
        if (!(c == '\t' || (c >= 0x20 && c <= 0x7e))) return std::nullopt;
    return std::string(value);
}

bool is_json_content_type(std::string_view content_type) {
    // Without a ';' find gives npos and substr keeps the whole text. "Application/JSON;
    // charset=utf-8" is cut to "Application/JSON" and lowered below.
    auto essence = text::trim_ascii(content_type.substr(0, content_type.find(';')));
    std::string lower;
    for (char c : essence) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (!lower.starts_with("application/")) return false;
    std::string_view subtype = std::string_view(lower).substr(12);
    // The size check demands something before the suffix: "problem+json" passes, a bare "+json"
    // does not.
    return subtype == "json" || (subtype.size() > 5 && subtype.ends_with("+json"));
}

}  // namespace vantrel::tov
