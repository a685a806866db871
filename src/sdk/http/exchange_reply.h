// What the HTTP commands make of an exchange: the reply of a response, and the client's
// description of a failure.
#pragma once

#include <string>
#include <string_view>

#include "base/json/value.h"
#include "net/http_client.h"

namespace vantrel::sdk::http {

// The standard reason phrase of the status code, or "" for a code without one (431 included).
std::string_view status_text(long status);

// {"url", "status", "statusText", "headers", "bodyBase64"}: the header names in byte order, each
// with its values in the order received; a value with a byte other than tab or 0x20 to 0x7E
// is "".
json::OrderedValue response_reply(const net::Response& response);

// "error sending request for url (<url>): <detail>", "error following redirect for url (<url>):
// <detail>" or "request or response body error: <detail>".
std::string describe_failure(const net::TransferError& failure, std::string_view url);

// "HTTP task failed: task {id} was cancelled": the text of an exchange that did not complete.
std::string not_completed();

}  // namespace vantrel::sdk::http
