/*
 * Sorts a window's entry into package file, local file or web page, and builds the URLs for the
 * first two. Classification goes by prefix first and by scheme after that, since relative and
 * absolute paths have no scheme to read. The URL builders share one encoder, which leaves only
 * ASCII letters and digits as they are.
 */
#include "sdk/window/entry_url.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text/percent_encoding.h"
#include "base/text/utf8.h"
#include "base/url/absolute_url.h"
#include "base/url/browser_url.h"
#include "base/url/web_url.h"
#include "net/loopback_port_guard.h"
#include "sdk/window/window_texts.h"

namespace vantrel::sdk::window {

namespace {

bool is_ascii_alphanumeric(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

Error invalid_url(std::string_view reason) {
    return Error(fmt::format(fmt::runtime(texts::window_url_invalid), reason));
}

ErrorOr<WindowEntry> local_file_entry(std::string_view entry) {
    const auto file_url = url::parse_file_url(entry);
    if (!file_url) return std::unexpected(invalid_url(file_url.error().message));
    if (!file_url->host.empty()) return make_error(std::string(texts::not_local_file_url));
    std::string path;
    for (const std::string& segment : file_url->segments) {
        path += '/';
        path += text::percent_decode(segment);
    }
    if (path.empty()) path = "/";
    return LocalEntry{std::move(path)};
}

}  // namespace

ErrorOr<WindowEntry> classify_entry(std::string_view entry) {
    if (entry.size() >= 2 && (entry.starts_with("./") || entry.starts_with(".\\"))) {
        // ".\dir\page.html" becomes "dir/page.html", and "./" alone becomes an empty path.
        std::string path(entry.substr(2));
        std::ranges::replace(path, '\\', '/');
        return PackageEntry{std::move(path)};
    }
    if (entry.starts_with('/')) return LocalEntry{std::filesystem::path(entry)};

    const auto scheme = url::url_scheme(entry);
    if (!scheme) return std::unexpected(invalid_url(texts::relative_url));
    if (*scheme == "file") return local_file_entry(entry);
    if (*scheme == "http" || *scheme == "https") {
        const auto web = url::parse_web_url(entry);
        if (!web) return std::unexpected(invalid_url(web.error().message));
        // The local server takes a window's own load for a page the user opened.
        if (net::names_loopback_port(*web, net::local_server_port))
            return make_error(net::loopback_port_refusal(net::local_server_port));
        // The parsed form goes on, not the text as given, so the URL that is loaded is the one the
        // port check saw.
        return WebEntry{web->href()};
    }
    // Parsed only to choose the error: a malformed URL is reported as such, a well-formed one as
    // an unsupported kind of entry.
    if (!url::serialize_absolute_url(entry)) return std::unexpected(invalid_url(texts::malformed_url));
    return make_error(std::string(texts::unsupported_entry));
}

std::string encode_entry_part(std::string_view bytes) {
    std::string out;
    // Room for the longest result, where every byte becomes three characters.
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Plain `char` may be signed; the cast keeps byte 0xC3 positive, so it is written as
        // "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (is_ascii_alphanumeric(byte)) {
            out += c;
        } else {
            out += fmt::format("%{:02X}", byte);
        }
    }
    return out;
}

std::string package_entry_url(std::string_view application_id, std::string_view path) {
    // The host is the package's own origin; application ids are lower-case letters, digits,
    // "-" and "." only, which a host holds as they are.
    std::string url = "vantrel-ui://" + std::string(application_id) + "/" + encode_entry_part(application_id);
    // Splitting before encoding keeps the separators as real slashes. "a/b/" adds "/a/b/", and an
    // empty path still adds one "/".
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        url += '/';
        url += encode_entry_part(path.substr(start, slash == std::string_view::npos ? path.npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return url;
}

std::string local_entry_url(std::string_view application_id, const std::filesystem::path& file) {
    // Here the path is encoded whole, its slashes too: "/tmp/a.html" becomes the single segment
    // "%2Ftmp%2Fa%2Ehtml".
    return "asset://" + std::string(application_id) + "/" + encode_entry_part(text::from_utf8_lossy(file.native()));
}

}  // namespace vantrel::sdk::window
