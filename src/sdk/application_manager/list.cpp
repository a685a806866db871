#include "packages/paths/application_roots.h"
#include "sdk/application_manager/handlers.h"
#include "sdk/application_manager/installed_list.h"
#include "sdk/application_manager/manager_texts.h"
#include "sdk/blocking_task.h"
#include "sdk/texts.h"

namespace vantrel::sdk::application_manager::handlers {

boost::asio::awaitable<dispatch::Reply> list(dispatch::CommandCall call) {
    if (call.window() != "main") co_return make_error(std::string(sdk::texts::management_only_in_shell));
    auto applications = CO_TRY(packages::user_applications_dir());
    auto listing = [applications = std::move(applications)] { return list_installed_applications(applications); };
    auto installed_or = co_await run_blocking_task<std::vector<InstalledApplicationSummary>>(texts::list_task_failed,
                                                                                         std::move(listing));
    auto installed = CO_TRY(std::move(installed_or));
    json::OrderedValue reply = json::OrderedValue::array();
    for (const auto& summary : installed) reply.push_back(summary_json(summary));
    co_return reply;
}

}  // namespace vantrel::sdk::application_manager::handlers
