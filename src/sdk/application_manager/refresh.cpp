/*
 * Tells the pages that the applications may have changed, without removing anything itself. It
 * takes the removal lock for the time of the announcement and refuses when a removal already holds
 * it.
 */
#include "shell/dispatch/page_events.h"
#include "packages/application/package_manager.h"
#include "sdk/application_manager/handlers.h"
#include "sdk/texts.h"

namespace vantrel::sdk::application_manager::handlers {

dispatch::Reply refresh(const dispatch::CommandCall& call) {
    auto manager = TRY(call.service<packages::ApplicationPackageManager>("ApplicationPackageManager"));
    auto removal = manager->removal_lock.try_lock();
    if (!removal) return make_error(std::string(texts::removal_in_progress));
    ErrorOr<void> emitted;
    // Without a PageEvents service nothing is sent and the result keeps its default, success, so
    // the command still answers null.
    if (auto events = call.find_service<dispatch::PageEvents>())
        emitted = events->emit_to_all("application-manager://changed", json::OrderedValue{{"removed", false}});
    removal.reset();
    if (!emitted) return make_error(std::move(emitted.error()));
    return json::Value(nullptr);
}

}  // namespace vantrel::sdk::application_manager::handlers
