// Kept apart from the scheme handler, so that only programs that serve an embedded table
// need the table's decompression.
#include "shell/schemes/app_scheme.h"

namespace vantrel::shell {

AssetLookup asset_table_lookup(const AssetTable& table) {
    return [&table](std::string_view key) -> std::optional<ServedAsset> {
        auto bytes = table.find(key);
        if (!bytes) return std::nullopt;
        return ServedAsset{std::move(*bytes), std::string(mime_type_for(key))};
    };
}

}  // namespace vantrel::shell
