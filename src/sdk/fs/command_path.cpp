/*
 * Expands path text for an application through the package registry, which is looked up from the
 * call each time. The FileCommand form passes its id and path to the general one, so both fail
 * alike.
 */
#include "sdk/fs/command_path.h"

#include "packages/registry/application_package_registry.h"
#include "sdk/fs/path_expansion.h"

namespace vantrel::sdk::fs {

ErrorOr<std::string> command_path(const dispatch::CommandCall& call, std::string_view application_id,
                                  std::string_view text) {
    const auto registry = TRY(call.service<packages::ApplicationPackageRegistry>("ApplicationPackageRegistry"));
    return expand_application_path(*registry, application_id, text);
}

ErrorOr<std::string> command_path(const dispatch::CommandCall& call, const handlers::FileCommand& args) {
    return command_path(call, args.application_id, args.request.path);
}

}  // namespace vantrel::sdk::fs
