/*
 * Builds the replies of the HTTP routes; every helper ends in make_response, which sets the
 * version, content type and body.
 */
#include "subsystems/tov/server/http/responses.h"

#include "base/json/value.h"

namespace vantrel::tov {

namespace http = boost::beast::http;

HttpResponse make_response(http::status status, std::string_view content_type, std::string body) {
    // Beast writes HTTP versions as a number, so 11 means HTTP/1.1.
    HttpResponse res{status, 11};
    // An empty type leaves the header out altogether, which empty_response relies on.
    if (!content_type.empty()) res.set(http::field::content_type, content_type);
    res.body() = std::move(body);
    return res;
}

HttpResponse empty_response(http::status status) { return make_response(status, {}, {}); }

HttpResponse text_response(http::status status, std::string body) {
    return make_response(status, kTextPlain, std::move(body));
}

HttpResponse json_response(std::string body) { return make_response(http::status::ok, kApplicationJson, std::move(body)); }

// The status is 200 even when `success` is false; the outcome travels only in the JSON.
HttpResponse callback_response(bool success, std::string_view message) {
    json::OrderedValue reply = json::OrderedValue::object();
    reply["success"] = success;
    reply["message"] = std::string(message);
    return text_response(http::status::ok, "callback(" + json::write(reply) + ")");
}

}  // namespace vantrel::tov
