/*
 * Looks up the settings manager and answers with the settings as JSON; a failed lookup or read
 * becomes the reply's error.
 */
#include "bin/vantrel/boot/commands/handlers.h"
#include "lib/settings/settings_commands.h"

namespace vantrel::boot::handlers {

dispatch::Reply settings_get(const dispatch::CommandCall& call) {
    auto manager = TRY(call.service<settings::SettingsManager>("SettingsManager"));
    return json::Value(settings::settings_view_json(TRY(settings::settings_get(*manager))));
}

}  // namespace vantrel::boot::handlers
