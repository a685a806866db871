/*
 * Serves local files to pages over the asset scheme. For each request the handler first settles
 * who is asking, from the URI's host and the window's owner, and which origins may read the
 * answer. The rest is left to the blocking pool, where serve_local_asset asks the scope about the
 * path and reads the file.
 */
#include "shell/schemes/asset_protocol.h"

#include "base/fs/read_file.h"
#include "base/text/percent_encoding.h"
#include "net/media_types.h"
#include "shell/app_handle.h"
#include "shell/schemes/blocking_scheme_handler.h"
#include "shell/schemes/served_file_response.h"
#include "shell/shell_texts.h"

namespace vantrel::shell {

namespace {

SchemeResponse failure(int status, std::string_view message) {
    return served_file_response(status, "text/plain; charset=utf-8", std::string(message));
}

// The host of "asset://<host>/<path>"; empty for a URI of another form.
std::string_view uri_host(std::string_view uri) {
    constexpr std::string_view prefix = "asset://";
    if (!uri.starts_with(prefix)) return {};
    uri.remove_prefix(prefix.size());
    return uri.substr(0, uri.find_first_of("/?#"));
}

}  // namespace

SchemeResponse serve_local_asset(const AssetProtocolScope& scope, const SchemeRequest& request,
                                 std::string_view requester, FileReaders readers) {
    const bool head = request.method == "HEAD";
    if (!head && request.method != "GET") return failure(405, texts::asset_method_not_allowed);
    // The whole path is usually one encoded component ("/%2Fhome%2Fa.html"); a path written
    // out ("/home/a.html") names the same file.
    const std::string path = text::percent_decode(request.path);
    if (!path.starts_with('/') || path.find('\0') != std::string::npos) return failure(404, texts::asset_not_found);
    const auto file = scope.allowed_file(path, requester);
    // A malformed path, a file the scope does not allow and a requester that does not match all
    // get this same 404, so the page cannot tell them apart.
    if (!file) return failure(404, texts::asset_not_found);
    const auto type = net::media_type_for_file_name(file->filename().string());
    // HEAD ends here, after the scope's check but before the file is read.
    if (head) return served_file_response(200, type, {}, readers);
    auto bytes = fs::read_file(*file);
    if (!bytes) return failure(500, texts::asset_not_read);
    return served_file_response(200, type, std::move(*bytes), readers);
}

// A host in the URI may name the requester only where the window has no owner or the same one.
// With the owner "a", the host "b" gives nothing; with no owner it gives "b". The shared host, or
// none, leaves the window's owner, which may be empty.
std::optional<std::string> asset_requester(std::string_view uri, std::string window_owner) {
    const auto host = uri_host(uri);
    if (host.empty() || host == asset_protocol_shared_host) return window_owner;
    if (!window_owner.empty() && window_owner != host) return std::nullopt;
    return std::string(host);
}

SchemeHandler asset_protocol_handler(std::shared_ptr<const AssetProtocolScope> scope, AssetRequester requester) {
    return [scope, requester](AppHandle app, SchemeRequest request, SchemeResponder responder) {
        auto who = asset_requester(request.uri, requester ? requester(app, request.webview_label) : std::string());
        if (!who) {
            responder.respond(failure(404, texts::asset_not_found));
            return;
        }
        // The files of an application's host are for that origin alone.
        const auto host = uri_host(request.uri);
        // The host is a view into the request's URI, so this must be worked out before the request
        // is moved away below.
        const auto readers = host.empty() || host == asset_protocol_shared_host ? FileReaders::any_origin
                                                                                : FileReaders::own_origin;
        // The callback holds its own share of the scope and its own copy of the requester, so it
        // does not depend on this handler's locals when it runs.
        auto serve = answered_on_blocking_pool([scope, who = std::move(*who), readers](const SchemeRequest& asked) {
            return serve_local_asset(*scope, asked, who, readers);
        });
        serve(std::move(app), std::move(request), std::move(responder));
    };
}

}  // namespace vantrel::shell
