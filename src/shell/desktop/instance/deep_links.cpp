/*
 * Picks the URLs of one scheme out of command lines and delivers them as JSON text. A launch's own
 * URLs are filtered once, at construction. Those of later launches go straight to the listener, or
 * queue up until one is set.
 */
#include "shell/desktop/instance/deep_links.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace vantrel::shell::desktop {

namespace {

// std::tolower is undefined for negative values other than EOF, which a plain char with a
// non-ASCII byte may hold.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::vector<std::string> deep_link_urls(std::span<const std::string> args, std::string_view scheme) {
    std::vector<std::string> urls;
    for (const auto& arg : args) {
        const auto colon = arg.find(':');
        // With the scheme "app", "APP:Open" passes and becomes "app:Open"; "--url=app:x" is
        // skipped, since "--url=app" stands before its first colon.
        if (colon == std::string::npos || !same_ignoring_case(std::string_view(arg).substr(0, colon), scheme)) continue;
        std::string url = arg;
        std::transform(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), url.begin(), lower);
        urls.push_back(std::move(url));
    }
    return urls;
}

std::string deep_link_payload(std::span<const std::string> urls) {
    return nlohmann::json(std::vector<std::string>(urls.begin(), urls.end()))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

DeepLinks::DeepLinks(std::span<const std::string> args, std::string_view scheme)
    : scheme_(scheme), launch_urls_(deep_link_urls(args, scheme)) {}

void DeepLinks::listen(Listener listener) {
    listener_ = std::move(listener);
    if (listener_ && !pending_.empty()) {
        // The queue is emptied before the call, so a listener that calls back into this object
        // does not receive the same URLs twice.
        auto urls = std::exchange(pending_, {});
        listener_(deep_link_payload(urls));
    }
}

std::size_t DeepLinks::open_from_args(std::span<const std::string> args) {
    auto urls = deep_link_urls(args, scheme_);
    const auto count = urls.size();
    if (count == 0) return 0;
    if (!listener_) {
        pending_.insert(pending_.end(), std::make_move_iterator(urls.begin()), std::make_move_iterator(urls.end()));
        return count;
    }
    listener_(deep_link_payload(urls));
    return count;
}

}  // namespace vantrel::shell::desktop
