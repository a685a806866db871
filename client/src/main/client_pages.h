// How the client's pages are found by path: the asset of that path; else the path with ".html"
// appended, then with "/index.html" appended, then "/index.html" itself. The main window's start
// document "index.html" has no asset, so it is answered "not found" and nothing runs in it.
#pragma once

#include "shell/app_config.h"

namespace vantrel::client {

// `assets` looked up by that rule (keys as the shell gives them: "/styles.css").
shell::AssetLookup client_page_lookup(shell::AssetLookup assets);

}  // namespace vantrel::client
