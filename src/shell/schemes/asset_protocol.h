// The asset protocol: "asset://localhost/<absolute path, percent-encoded>" serves that file
// from disk when the scope allows it. Answers are never cached, never sniffed, and readable
// from any origin.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/schemes/asset_protocol_scope.h"
#include "shell/uri_scheme.h"

namespace vantrel::shell {

inline constexpr std::string_view asset_protocol_scheme = "asset";

// GET and HEAD (without the body); 405 for other methods; 404 for a path that the scope does
// not allow to `requester` or that names no file. The type follows the file's extension.
SchemeResponse serve_local_asset(const AssetProtocolScope& scope, const SchemeRequest& request,
                                 std::string_view requester = {});

// Who a request comes from, by the label of its webview: an owner of folders in the scope, or
// empty for a page that only sees the folders allowed to every page. Main thread.
using AssetRequester = std::function<std::string(const AppHandle& app, const std::string& webview_label)>;

// The scheme's handler: serve_local_asset on the blocking pool, for the requester that
// `requester` names (without it, every request sees only the folders allowed to all).
SchemeHandler asset_protocol_handler(std::shared_ptr<const AssetProtocolScope> scope, AssetRequester requester = {});

}  // namespace vantrel::shell
