// How the client's pages are found by path: the asset of that path; else the path with ".html"
// appended, then with "/index.html" appended, then "/index.html" itself. When none is there, the
// answer is the failure document: status 500 and a short plain-text body that names the path.
// The main window's start document "index.html" has no asset, so it gets the failure document
// and nothing runs in it.
#pragma once

#include "shell/app_config.h"

namespace vantrel::client {

// `assets` looked up by that rule (keys as the shell gives them: "/styles.css").
shell::AssetLookup client_page_lookup(shell::AssetLookup assets);

// The failure document for `path`: 500, "text/plain", "asset not found: <path>".
shell::SchemeResponse client_failure_document(std::string_view path);

}  // namespace vantrel::client
