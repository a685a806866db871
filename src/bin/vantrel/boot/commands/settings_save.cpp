/*
 * Saves the requested settings and answers with the view that the save returns; both services are
 * looked up first, so a missing one fails before anything is saved.
 */
#include "bin/vantrel/boot/commands/handlers.h"
#include "lib/settings/settings_commands.h"

namespace vantrel::boot::handlers {

dispatch::Reply settings_save(const dispatch::CommandCall& call, SettingsSave args) {
    auto manager = TRY(call.service<settings::SettingsManager>("SettingsManager"));
    auto login_items = TRY(call.service<login_items::LoginItems>("login items"));
    return json::Value(settings::settings_view_json(TRY(settings::settings_save(*manager, args.request, *login_items))));
}

}  // namespace vantrel::boot::handlers
