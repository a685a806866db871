/*
 * Translates between the pages a window names, the URLs of the app scheme and the keys under which
 * assets are looked up.
 */
#include "shell/schemes/app_url.h"

#include "base/text/percent_encoding.h"

namespace vantrel::shell {

std::string page_url(std::string_view page) {
    if (page.find("://") != std::string_view::npos) return std::string(page);
    std::string url(app_origin);
    if (!page.starts_with('/')) url.push_back('/');
    url.append(page);
    return url;
}

bool is_app_url(std::string_view url) {
    if (!url.starts_with(app_origin)) return false;
    const std::string_view rest = url.substr(app_origin.size());
    // The host must end here: "vantrel-app://localhost.evil/" or ":8080" are not ours.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::optional<std::string> asset_key_for_path(std::string_view path) {
    // The cut comes before decoding, so an encoded question mark stays part of the name: "/a%3Fb"
    // gives the key "/a?b".
    if (const auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
    std::string key = text::percent_decode(path);
    if (key.empty() || key == "/") return std::string("/index.html");
    if (!key.starts_with('/')) key.insert(key.begin(), '/');
    if (key.find('\0') != std::string::npos) return std::nullopt;
    // Checks whole segments of the decoded key, so an encoded ".." is caught too, while "a..b"
    // passes. For "/a/../b" the first round reads "a" and leaves "/../b"; the second reads ".."
    // and refuses.
    std::string_view rest(key);
    while (!rest.empty()) {
        rest.remove_prefix(1);
        const auto next = rest.find('/');
        const std::string_view segment = rest.substr(0, next);
        if (segment == "..") return std::nullopt;
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next);
    }
    return key;
}

}  // namespace vantrel::shell
