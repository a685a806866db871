/*
 * Sorts a view entry by its form and applies that form's rule. validate_view_entry tries file
 * URLs, then web URLs, then refuses any other "://", and passes the rest to resolve_package_file.
 * The refusal has to come after the first two, whose URLs contain "://" as well.
 */
#include "packages/paths/view_entry.h"

#include "base/text/percent_encoding.h"
#include "packages/paths/file_checks.h"
#include "packages/paths/package_file.h"
#include "packages/paths/path_texts.h"
#include "base/url/browser_url.h"
#include "base/url/web_url.h"
#include "net/loopback_port_guard.h"

namespace vantrel::packages {

ErrorOr<std::optional<std::filesystem::path>> local_view_entry_path(std::string_view entry) {
    if (url::url_scheme(entry) != "file") return std::nullopt;
    const auto file_url = url::parse_file_url(entry);
    if (!file_url) return std::nullopt;  // no URL, so no local page
    if (!file_url->host.empty()) return make_error(texts::invalid_local_file_url(entry));
    std::string path;
    // Segments are decoded one by one after the split: "tmp" and "a%20b.html" give "/tmp/a
    // b.html".
    for (const std::string& segment : file_url->segments) {
        path += '/';
        path += text::percent_decode(segment);
    }
    return std::optional<std::filesystem::path>(std::move(path));
}

bool is_web_view_entry(std::string_view entry) { return entry.starts_with("http://") || entry.starts_with("https://"); }

std::string loaded_view_entry(std::string_view entry) {
    if (!is_web_view_entry(entry)) return std::string(entry);
    const auto web = url::parse_web_url(entry);
    // A URL that does not parse comes back as written; validate_view_entry is where it is
    // reported.
    return web ? web->href() : std::string(entry);
}

ErrorOr<void> validate_view_entry(const PackageFolder& package_dir, std::string_view entry) {
    // TRY returns a host error at once. A file URL that did not parse yields nothing and falls
    // through to the tests below.
    if (const auto local = TRY(local_view_entry_path(entry))) {
        if (!names_regular_file(*local)) return make_error(texts::local_entry_not_a_file(entry));
        return {};
    }
    if (is_web_view_entry(entry)) {
        const auto web = url::parse_web_url(entry);
        if (!web) return make_error(texts::invalid_view_url(entry, web.error().message));
        if (net::names_loopback_port(*web, net::local_server_port))
            return make_error(texts::refused_view_url(entry, net::loopback_port_refusal(net::local_server_port)));
        return {};
    }
    if (entry.find("://") != std::string_view::npos) return make_error(texts::unsupported_view_protocol(entry));
    return resolve_package_file(package_dir, "view entry", entry);
}

}  // namespace vantrel::packages
