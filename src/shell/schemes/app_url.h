// The app scheme that serves the program's own pages: "vantrel-app://localhost/<path>".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::shell {

inline constexpr std::string_view app_scheme = "vantrel-app";
inline constexpr std::string_view app_origin = "vantrel-app://localhost";

// The URL a window loads for its page: a bare path ("index.html", "/splash.html?x=1") becomes
// an app-scheme URL; a text with "://" is taken as a URL as it is.
std::string page_url(std::string_view page);

// True when `url` is a page of the app scheme on its one host ("vantrel-app://localhost/...").
bool is_app_url(std::string_view url);

// The asset key of a request path: the path without query or fragment, percent-decoded, with
// its leading "/"; "" and "/" give "/index.html". Empty when the path cannot name an asset
// (a NUL byte, a ".." segment).
std::optional<std::string> asset_key_for_path(std::string_view path);

}  // namespace vantrel::shell
