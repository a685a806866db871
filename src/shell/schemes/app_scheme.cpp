/*
 * Answers a request in steps: it refuses methods other than GET and HEAD, turns the path into an
 * asset key and looks that up, then falls back to the caller's own answer or a plain 404.
 */
#include "shell/schemes/app_scheme.h"

#include "shell/schemes/app_url.h"

namespace vantrel::shell {

SchemeResponse serve_app_asset(const AssetLookup& assets, const SchemeRequest& request,
                               const MissingAssetAnswer& missing) {
    SchemeResponse response;
    response.headers.emplace_back("Access-Control-Allow-Origin", "*");
    response.headers.emplace_back("Cache-Control", "no-store");
    if (request.method != "GET" && request.method != "HEAD") {
        response.status = 405;
        response.mime_type = "text/plain";
        response.headers.emplace_back("Allow", "GET, HEAD");
        return response;
    }
    const auto key = asset_key_for_path(request.path);
    std::optional<ServedAsset> asset;
    if (key && assets) asset = assets(*key);
    if (!asset && missing) {
        SchemeResponse answer = missing(request.path);
        // This answer replaces the one begun above, so the shared headers are copied in ahead of
        // its own. The callback is given only the path, not the method, so the body is dropped
        // here for HEAD.
        answer.headers.insert(answer.headers.begin(), response.headers.begin(), response.headers.end());
        if (request.method == "HEAD") answer.body.clear();
        return answer;
    }
    if (!asset) {
        response.status = 404;
        response.mime_type = "text/plain";
        return response;
    }
    response.mime_type = std::move(asset->mime_type);
    if (request.method == "GET") response.body = std::move(asset->bytes);
    return response;
}

}  // namespace vantrel::shell
