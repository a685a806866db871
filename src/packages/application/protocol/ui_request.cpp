#include "packages/application/protocol/ui_request.h"

#include <utility>

#include <boost/url/parse.hpp>

#include "base/fs/read_file.h"
#include "base/text/percent_encoding.h"
#include "base/text/utf8.h"
#include "packages/application/protocol/application_asset.h"
#include "packages/application/protocol/protocol_texts.h"
#include "packages/application/protocol/sdk_modules.h"
#include "packages/application/protocol/view_theme.h"
#include "shell/schemes/served_file_response.h"

namespace vantrel::packages {

namespace {

constexpr std::string_view sdk_prefix = "sdk/";

// Every answer, success or error, carries the headers of shell::served_file_response. SDK modules
// and error texts are readable from any origin; a package's own files only from the package's own
// origin.

// 200 with the content type and the body.
shell::SchemeResponse ui_success_response(std::string_view content_type, std::string body,
                                          shell::FileReaders readers = shell::FileReaders::any_origin) {
    return shell::served_file_response(200, content_type, std::move(body), readers);
}

// `status` with the message as a plain-text body, whatever the request's method.
shell::SchemeResponse ui_error_response(int status, std::string_view message) {
    return shell::served_file_response(status, "text/plain; charset=utf-8", std::string(message));
}

// A URL path without its leading "/" characters, percent-decoded; nothing when that is not UTF-8.
std::optional<std::string> decoded_path(std::string_view path) {
    while (path.starts_with('/')) path.remove_prefix(1);
    std::string decoded = text::percent_decode(path);
    if (!text::is_valid_utf8(decoded)) return std::nullopt;
    return decoded;
}

std::optional<std::string_view> header_value(const shell::SchemeRequest& request, std::string_view lower_name) {
    for (const auto& [name, value] : request.headers) {
        if (text::lower_ascii(name) == lower_name) return value;
    }
    return std::nullopt;
}

bool is_visible_header_text(std::string_view value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
    }
    return true;
}

// The application whose page made the request: the first segment of the Referer's path.
std::optional<std::string> referring_application(const shell::SchemeRequest& request) {
    const auto referer = header_value(request, "referer");
    if (!referer || !is_visible_header_text(*referer)) return std::nullopt;
    const auto url = boost::urls::parse_uri(*referer);
    if (!url) return std::nullopt;
    const auto path = decoded_path(url->encoded_path());
    if (!path) return std::nullopt;
    const auto slash = path->find('/');
    if (slash == std::string::npos) return std::nullopt;
    return path->substr(0, slash);
}

// The host of the request's URL: the origin a package's files are served in is the host named
// after its application id ("vantrel-ui://<id>/<id>/<path>").
std::string request_host(const shell::SchemeRequest& request) {
    const auto url = boost::urls::parse_uri(request.uri);
    if (!url) return {};
    return text::percent_decode(url->encoded_host());
}

struct FoundAsset {
    ResolvedAsset asset;
    std::string application_id;
};

std::optional<FoundAsset> find_package_asset(const ApplicationUiSources& sources, const shell::SchemeRequest& request,
                                             const std::string& path) {
    if (const auto slash = path.find('/'); slash != std::string::npos) {
        std::string id = path.substr(0, slash);
        if (auto direct = resolve_application_asset(sources.registry, id, path.substr(slash + 1))) {
            return FoundAsset{std::move(*direct), std::move(id)};
        }
    }
    auto id = referring_application(request);
    if (!id) return std::nullopt;
    auto referred = resolve_application_asset(sources.registry, *id, path);
    if (!referred) return std::nullopt;
    return FoundAsset{std::move(*referred), std::move(*id)};
}

shell::SchemeResponse serve_sdk_module(const ApplicationUiSources& sources, std::string_view name, bool head) {
    std::optional<std::string> bytes;
    if (is_sdk_module_name(name) && sources.sdk_modules) bytes = sources.sdk_modules(name);
    if (!bytes) return ui_error_response(404, texts::sdk_module_not_found);
    return ui_success_response(sdk_module_content_type(name), head ? std::string() : std::move(*bytes));
}

}  // namespace

shell::SchemeResponse serve_application_ui_request(const ApplicationUiSources& sources,
                                                   const shell::SchemeRequest& request) {
    const bool head = request.method == "HEAD";
    if (!head && request.method != "GET") return ui_error_response(405, texts::method_not_allowed);
    const auto path = decoded_path(request.path);
    if (!path) return ui_error_response(400, texts::invalid_asset_url);
    if (path->starts_with(sdk_prefix)) return serve_sdk_module(sources, std::string_view(*path).substr(sdk_prefix.size()), head);

    // A package's files are served only in its own origin: under another host its pages would
    // share storage and documents with that host's package.
    auto found = find_package_asset(sources, request, *path);
    if (!found || found->application_id != request_host(request))
        return ui_error_response(404, texts::application_asset_not_found);
    const std::string& mime = found->asset.mime;
    if (head) return ui_success_response(mime, {}, shell::FileReaders::own_origin);
    auto bytes = fs::read_file(found->asset.file);
    if (!bytes) return ui_error_response(500, texts::asset_read_failed);
    if (mime == "text/html") {
        return ui_success_response(mime, inject_view_theme(*bytes, found->application_id), shell::FileReaders::own_origin);
    }
    return ui_success_response(mime, std::move(*bytes), shell::FileReaders::own_origin);
}

}  // namespace vantrel::packages
