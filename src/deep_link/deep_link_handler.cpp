/*
 * Routes incoming links to the actions supplied by the caller. A notification is first read in
 * full into serialised URLs, then each is handled in turn: the window is focused, a login callback
 * goes to one action, and a link that parses and passes the check goes to another. An action that
 * is not set is skipped.
 */
#include "deep_link/deep_link_handler.h"

#include <optional>
#include <string>
#include <vector>

#include "base/json/node.h"
#include "base/url/absolute_url.h"
#include "deep_link/deep_link_parse.h"
#include "deep_link/launch_admission.h"

namespace vantrel::deep_link {

namespace {

std::optional<std::vector<std::string>> notification_urls(std::string_view payload) {
    const auto node = json::parse(payload);
    if (!node || node->kind() != json::Node::Kind::array) return std::nullopt;
    std::vector<std::string> urls;
    for (const json::Node& element : node->elements()) {
        if (element.kind() != json::Node::Kind::string) return std::nullopt;
        auto url = url::serialize_absolute_url(element.as_string());
        // Giving up here discards the URLs already collected, so no link of a partly bad
        // notification is acted on.
        if (!url) return std::nullopt;
        urls.push_back(std::move(*url));
    }
    return urls;
}

}  // namespace

void handle_deep_link(std::string_view url, const DeepLinkActions& actions) {
    if (actions.focus_main_window) actions.focus_main_window();
    if (auto line = login_callback_line(url)) {
        if (actions.send_to_tov) actions.send_to_tov(std::move(*line));
        // Ends here even when send_to_tov is not set, so a login callback is never tried as a
        // launch.
        return;
    }
    auto parsed = parse_deep_link(url);
    if (!parsed) return;
    auto launch = check_client_launch(std::move(*parsed));
    if (!launch) return;
    if (actions.launch) actions.launch(std::move(*launch));
}

void on_deep_link_event(std::string_view payload, const DeepLinkActions& actions) {
    const auto urls = notification_urls(payload);
    if (!urls) return;
    for (const std::string& url : *urls) handle_deep_link(url, actions);
}

}  // namespace vantrel::deep_link
