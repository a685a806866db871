/*
 * Takes the main window's answer to a stop request and sends it to the removal waiting under the
 * same request id. Extracting the entry uses it up, so an unknown, expired or repeated id finds
 * nothing and still gets null.
 */
#include <mutex>

#include "packages/application/package_manager.h"
#include "sdk/application_manager/handlers.h"
#include "sdk/texts.h"

namespace vantrel::sdk::application_manager::handlers {

dispatch::Reply stopped(const dispatch::CommandCall& call, StoppedAcknowledgement args) {
    auto manager = TRY(call.service<packages::ApplicationPackageManager>("ApplicationPackageManager"));
    if (call.window() != "main") return make_error(std::string(texts::management_only_in_shell));

    std::lock_guard lock(manager->acknowledgements_mutex);
    auto entry = manager->pending_acknowledgements.extract(args.request_id);
    if (entry) (void)entry.mapped().send(std::move(args.error));  // a removal that stopped waiting drops it
    return json::Value(nullptr);
}

}  // namespace vantrel::sdk::application_manager::handlers
