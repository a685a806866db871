#include "main/client_pages.h"

#include <string>

namespace vantrel::client {

shell::AssetLookup client_page_lookup(shell::AssetLookup assets) {
    return [assets = std::move(assets)](std::string_view key) -> std::optional<shell::ServedAsset> {
        const std::string path(key);
        for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
            if (auto found = assets(candidate)) return found;
        }
        return std::nullopt;
    };
}

}  // namespace vantrel::client
