// What a window's entry names, and the URL its page is loaded from:
//   "./page.html", ".\dir\page.html"   a file of the application's package, through the
//                                      private scheme, in the package's own origin:
//                                      "vantrel-ui://<id>/<id>/<segments>"
//   "/abs/page.html", "file:///..."    a local file, through the asset protocol, in the
//                                      application's own origin:
//                                      "asset://<id>/<canonical path>"
//   "http://...", "https://..."        the web page itself, its URL in the one form that is
//                                      checked and loaded (base/url/web_url.h), unless it is
//                                      the local server's port on a loopback address or
//                                      "localhost"
// In both local forms every byte that is not an ASCII letter or digit is percent-encoded.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"

namespace vantrel::sdk::window {

// A package file: the path after "./" with "\" read as "/" (may be empty).
struct PackageEntry {
    std::string path;
};
// A local file, as written (not yet resolved).
struct LocalEntry {
    std::filesystem::path path;
};
// A web page: its URL read as a browser reads it, with an ASCII host.
struct WebEntry {
    std::string url;
};
using WindowEntry = std::variant<PackageEntry, LocalEntry, WebEntry>;

// The form of a trimmed entry; fails with the texts of an entry that is no URL, a "file:" URL
// with a host, or another scheme, and with the loopback guard's refusal for a web page on the
// local server's port of the loopback interface.
ErrorOr<WindowEntry> classify_entry(std::string_view entry);

// Every byte but A-Z, a-z and 0-9 as "%XX", upper-case hex: "a.b/c" gives "a%2Eb%2Fc".
std::string encode_entry_part(std::string_view bytes);

// The private scheme's URL of a package file: on the host named after the application (its
// origin), the application id and every segment of `path` split at "/" (empty ones kept),
// each encoded.
std::string package_entry_url(std::string_view application_id, std::string_view path);

// The asset protocol's URL of a canonical local file (bytes that are not UTF-8 replaced), on
// the application's own host.
std::string local_entry_url(std::string_view application_id, const std::filesystem::path& file);

}  // namespace vantrel::sdk::window
