#include "sdk/fs/command_path.h"

#include "packages/registry/application_package_registry.h"
#include "sdk/fs/path_expansion.h"

namespace vantrel::sdk::fs {

ErrorOr<std::string> command_path(const dispatch::CommandCall& call, const handlers::FileCommand& args) {
    const auto registry = TRY(call.service<packages::ApplicationPackageRegistry>("ApplicationPackageRegistry"));
    return expand_application_path(*registry, args.application_id, args.request.path);
}

}  // namespace vantrel::sdk::fs
