/*
 * Builds the reply in three steps: settings_view_of adds the program's version to the stored
 * settings, settings_view_json turns that into an object, and serialize_settings_view writes the
 * object as text.
 */
#include "lib/settings/settings_view.h"

#include "base/program_version.h"

namespace vantrel::settings {

SettingsView settings_view_of(const VantrelSettings& settings) {
    return SettingsView{.autostart = settings.autostart,
                        .minimized = settings.minimized,
                        .last_saved = settings.last_saved,
                        .application_version = std::string(kProgramVersion)};
}

json::OrderedValue settings_view_json(const SettingsView& view) {
    json::OrderedValue reply = json::OrderedValue::object();
    reply["autostart"] = view.autostart;
    reply["minimized"] = view.minimized;
    // The key is present even without a save time, with null as its value, so the reply has the
    // same four keys each time.
    reply["lastSaved"] = view.last_saved ? json::OrderedValue(*view.last_saved) : json::OrderedValue(nullptr);
    reply["applicationVersion"] = view.application_version;
    return reply;
}

std::string serialize_settings_view(const SettingsView& view) { return json::write(settings_view_json(view)); }

}  // namespace vantrel::settings
