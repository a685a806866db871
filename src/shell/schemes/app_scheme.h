// The app scheme's handler: the program's embedded assets by their key, with a MIME type,
// Access-Control-Allow-Origin and no content-security policy.
#pragma once

#include "shell/app_config.h"
#include "shell/assets/asset_table.h"
#include "shell/schemes/uri_scheme.h"

namespace vantrel::shell {

// The answer to one request of the app scheme: 200 with the asset, 405 for methods other than
// GET and HEAD; when the path names no asset, `missing`'s answer for the path, or without it
// 404 with an empty body.
SchemeResponse serve_app_asset(const AssetLookup& assets, const SchemeRequest& request,
                               const MissingAssetAnswer& missing = {});

// The lookup of an embedded asset table (each request decompresses its own copy).
AssetLookup asset_table_lookup(const AssetTable& table);

}  // namespace vantrel::shell
