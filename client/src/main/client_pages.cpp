/*
 * Wraps an asset lookup so that one page path is tried under several keys, and builds the
 * plain-text answer for a path that has no asset.
 */
#include "main/client_pages.h"

#include <string>

namespace vantrel::client {

shell::AssetLookup client_page_lookup(shell::AssetLookup assets) {
    return [assets = std::move(assets)](std::string_view key) -> std::optional<shell::ServedAsset> {
        const std::string path(key);
        // For "/about" the keys tried are "/about", "/about.html", "/about/index.html" and
        // "/index.html", in that order.
        for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
            if (auto found = assets(candidate)) return found;
        }
        return std::nullopt;
    };
}

shell::SchemeResponse client_failure_document(std::string_view path) {
    shell::SchemeResponse response;
    response.status = 500;
    response.mime_type = "text/plain";
    response.body = "asset not found: " + std::string(path);
    return response;
}

}  // namespace vantrel::client
