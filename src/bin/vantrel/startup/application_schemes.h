// The schemes that serve application packages ("vantrel-ui": package files and the SDK
// modules) and local pages ("asset": files of folders allowed at run time), and the asset
// scope, managed as packages::LocalAssetScope for discovery and window opening to widen.
// Neither scheme serves one of the program's own pages: their pages get neither the page
// interface nor the command bridge.
#pragma once

#include <memory>

#include "packages/registry/application_package_registry.h"
#include "shell/builder.h"

namespace vantrel::startup {

void register_application_schemes(shell::Builder& builder,
                                  std::shared_ptr<const packages::ApplicationPackageRegistry> registry);

}  // namespace vantrel::startup
