/*
 * Builds the messages of the start-up exchange as JSON values and sends nothing itself. The
 * requests go through request(), which ties a method to its fixed id so that the reader can pick
 * out the matching answer; the notification is put together without it because it carries no id.
 */
#include "subsystems/tov/agent/session/bootstrap/bootstrap_requests.h"

#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"

namespace vantrel::tov {

namespace {

json::Value request(std::uint64_t id, std::string_view method, json::Value params) {
    return json::Value{{"id", id}, {"method", std::string(method)}, {"params", std::move(params)}};
}

}  // namespace

json::Value initialize_request() {
    const json::Value client{{"name", "Vantrel AI"}, {"title", "Vantrel AI"}, {"version", "1.0.4"}};
    return request(kInitializeId, "initialize", json::Value{{"clientInfo", client}});
}

json::Value initialized_notification() {
    return json::Value{{"method", "initialized"}, {"params", json::Value::object()}};
}

json::Value login_validation_request() {
    return request(kLoginValidationId, "account/read", json::Value{{"refreshToken", true}});
}

json::Value login_start_request(std::string_view provider, const std::optional<std::string>& api_key) {
    json::Value params{{"type", std::string(provider)}};
    // Without a key the member is still present, as null. For another provider a key passed in is
    // ignored, so it never reaches the message.
    if (provider == kApiKeySelector) params["apiKey"] = api_key ? json::Value(*api_key) : json::Value(nullptr);
    return request(kLoginStartId, "account/login/start", std::move(params));
}

json::Value account_read_request() { return request(kAccountReadId, "account/read", json::Value::object()); }

json::Value thread_start_request() {
    return request(kThreadStartId, "thread/start",
                   json::Value{{"ephemeral", true}, {"serviceName", std::string(kServiceName)}});
}

}  // namespace vantrel::tov
