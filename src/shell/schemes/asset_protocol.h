// The asset protocol: "asset://<host>/<absolute path, percent-encoded>" serves that file from
// disk when the scope allows it. The host "localhost" serves the folders allowed to every page
// (and to the requesting window's application), readable from any origin; any other host is
// the origin of the application of that id and serves that application's folders, readable
// only by that origin's pages. Answers are never cached and never sniffed; error texts are
// readable by any page.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/schemes/asset_protocol_scope.h"
#include "shell/schemes/served_file_response.h"
#include "shell/schemes/uri_scheme.h"

namespace vantrel::shell {

inline constexpr std::string_view asset_protocol_scheme = "asset";
inline constexpr std::string_view asset_protocol_shared_host = "localhost";

// GET and HEAD (without the body); 405 for other methods; 404 for a path that the scope does
// not allow to `requester` or that names no file. The type follows the file's extension.
SchemeResponse serve_local_asset(const AssetProtocolScope& scope, const SchemeRequest& request,
                                 std::string_view requester = {}, FileReaders readers = FileReaders::any_origin);

// Who a request comes from, by the label of its webview: an owner of folders in the scope, or
// empty for a page that only sees the folders allowed to every page. Main thread.
using AssetRequester = std::function<std::string(const AppHandle& app, const std::string& webview_label)>;

// Whose folders a request for `uri` sees, given the application that owns the requesting
// window (empty for other webviews): on an application's host, that application's (nothing
// when the window belongs to another application); on "localhost", the window's owner's.
std::optional<std::string> asset_requester(std::string_view uri, std::string window_owner);

// The scheme's handler: serve_local_asset on the blocking pool, for the requester that
// `requester` names (without it, every request sees only the folders allowed to all).
SchemeHandler asset_protocol_handler(std::shared_ptr<const AssetProtocolScope> scope, AssetRequester requester = {});

}  // namespace vantrel::shell
