/*
 * Turns the outcome of an exchange into what the application sees: a response becomes a JSON
 * object, a transfer failure one line of text. A third text serves an exchange that ended with
 * neither.
 */
#include "sdk/http/exchange_reply.h"

#include <algorithm>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "base/text/base64.h"
#include "net/status_reason.h"
#include "runtime/task.h"
#include "sdk/http/http_texts.h"

namespace vantrel::sdk::http {

namespace {

bool is_visible_text(std::string_view value) {
    return std::ranges::all_of(value, [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c == '\t' || (c >= 0x20 && c <= 0x7E);
    });
}

// The client's own words; a request it refused before sending has only its error text.
const std::string& detail_of(const net::TransferError& failure) {
    return failure.detail.empty() ? failure.error.message : failure.detail;
}

}  // namespace

std::string_view status_text(long status) {
    // The net layer's table also names 431; the applications' table has no phrase for it.
    if (status == 431) return "";
    return net::reason_phrase(status).value_or("");
}

json::OrderedValue response_reply(const net::Response& response) {
    // The map gathers repeated headers under one name and sorts the names. They are compared byte
    // for byte, so spellings that differ in case would be separate keys.
    std::map<std::string, std::vector<std::string>> headers;
    // A value that cannot be shown keeps its place as "", so the count and order of values hold:
    // "a", a value with byte 0xE9, "b" gives ["a", "", "b"].
    for (const auto& header : response.headers)
        headers[header.name].push_back(is_visible_text(header.value) ? header.value : std::string());
    json::OrderedValue header_object = json::OrderedValue::object();
    for (auto& [name, values] : headers) header_object[name] = std::move(values);

    json::OrderedValue reply = json::OrderedValue::object();
    reply["url"] = response.url;
    reply["status"] = response.status;
    reply["statusText"] = status_text(response.status);
    reply["headers"] = std::move(header_object);
    // Base64 lets a body of any bytes, not just UTF-8, travel in a JSON string.
    reply["bodyBase64"] = vantrel::text::base64_encode(response.body);
    return reply;
}

std::string describe_failure(const net::TransferError& failure, std::string_view url) {
    // The body stage is tested first, so its text has no URL even if `redirect_refused` is set.
    if (failure.stage == net::FailureStage::body) return fmt::format("{}: {}", texts::body_failed, detail_of(failure));
    const auto kind = failure.redirect_refused ? texts::redirect_failed : texts::sending_failed;
    return fmt::format("{} for url ({}): {}", kind, url, detail_of(failure));
}

std::string not_completed() {
    return fmt::format(fmt::runtime(texts::task_failed), rt::TaskFailure::cancelled(rt::next_task_id()).description);
}

}  // namespace vantrel::sdk::http
