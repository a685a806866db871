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

}  // namespace

SchemeResponse serve_local_asset(const AssetProtocolScope& scope, const SchemeRequest& request,
                                 std::string_view requester) {
    const bool head = request.method == "HEAD";
    if (!head && request.method != "GET") return failure(405, texts::asset_method_not_allowed);
    // The whole path is usually one encoded component ("/%2Fhome%2Fa.html"); a path written
    // out ("/home/a.html") names the same file.
    const std::string path = text::percent_decode(request.path);
    if (!path.starts_with('/') || path.find('\0') != std::string::npos) return failure(404, texts::asset_not_found);
    const auto file = scope.allowed_file(path, requester);
    if (!file) return failure(404, texts::asset_not_found);
    const auto type = net::media_type_for_file_name(file->filename().string());
    if (head) return served_file_response(200, type, {});
    auto bytes = fs::read_file(*file);
    if (!bytes) return failure(500, texts::asset_not_read);
    return served_file_response(200, type, std::move(*bytes));
}

SchemeHandler asset_protocol_handler(std::shared_ptr<const AssetProtocolScope> scope, AssetRequester requester) {
    return [scope, requester](AppHandle app, SchemeRequest request, SchemeResponder responder) {
        std::string who = requester ? requester(app, request.webview_label) : std::string();
        auto serve = answered_on_blocking_pool([scope, who = std::move(who)](const SchemeRequest& asked) {
            return serve_local_asset(*scope, asked, who);
        });
        serve(std::move(app), std::move(request), std::move(responder));
    };
}

}  // namespace vantrel::shell
