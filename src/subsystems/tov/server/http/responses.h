// The reply forms of the local server's HTTP routes.
#pragma once

#include <string>
#include <string_view>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>

namespace vantrel::tov {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// The charset is a promise about the body, whose bytes text_response does not check.
inline constexpr std::string_view kTextPlain = "text/plain; charset=utf-8";
inline constexpr std::string_view kApplicationJson = "application/json";

// The body is taken by value and moved into the response, so a caller can move a large string in
// without a copy.
HttpResponse make_response(boost::beast::http::status status, std::string_view content_type, std::string body);
HttpResponse empty_response(boost::beast::http::status status);
HttpResponse text_response(boost::beast::http::status status, std::string body);
// Expects text that is already serialized JSON and answers with status 200.
HttpResponse json_response(std::string body);
// "callback(" + ServerResponse JSON + ")"
HttpResponse callback_response(bool success, std::string_view message);

}  // namespace vantrel::tov
