// The handler of the "vantrel-ui" scheme: "/sdk/<name>" answers an SDK module on any host,
// "/<id>/<path>" a file of that application's package, and a path without the id (a
// root-relative link of a package page) a file of the package whose page made the request, as
// its Referer says. Every package has an origin of its own, the host named after its id
// ("vantrel-ui://<id>/<id>/<path>"): its files are served on that host only, and readable
// from that origin only, so that packages neither share nor read each other's pages.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "packages/registry/application_package_registry.h"
#include "shell/schemes/uri_scheme.h"

namespace vantrel::packages {

// The bytes of an SDK module by its name ("fs.js"); nothing when the build has none.
using SdkModuleLookup = std::function<std::optional<std::string>(std::string_view name)>;

struct ApplicationUiSources {
    const ApplicationPackageRegistry& registry;
    SdkModuleLookup sdk_modules;
};

// Reads only the method, the path and the Referer header. GET and HEAD are served (HEAD
// without reading the file); the file is read inside the call, and HTML pages come back
// rewritten by inject_view_theme. Every failure is one of the five error answers.
shell::SchemeResponse serve_application_ui_request(const ApplicationUiSources& sources,
                                                   const shell::SchemeRequest& request);

}  // namespace vantrel::packages
