/*
 * Makes a new settings object and switches off each feature in kFeaturesOff, finding it by
 * identifier in WebKit's own feature list, so the caller gets either settings with all of them off
 * or an error.
 */
#include "shell/windows/view_settings.h"

#include <memory>

#include "shell/shell_texts.h"

namespace vantrel::shell::detail {
namespace {

struct FeatureListUnref {
    void operator()(WebKitFeatureList* list) const { webkit_feature_list_unref(list); }
};

}  // namespace

ErrorOr<GObjectPtr<WebKitSettings>> make_view_settings() {
    GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    const std::unique_ptr<WebKitFeatureList, FeatureListUnref> features(webkit_settings_get_all_features());
    const gsize count = webkit_feature_list_get_length(features.get());
    for (const std::string_view wanted : kFeaturesOff) {
        bool found = false;
        for (gsize i = 0; i < count && !found; ++i) {
            WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
            if (wanted != webkit_feature_get_identifier(feature)) continue;
            webkit_settings_set_feature_enabled(settings.get(), feature, FALSE);
            found = true;
        }
        // Returning here also releases the settings made so far, so partly switched settings never
        // reach a view.
        if (!found) return make_error(texts::webview_feature_missing(wanted));
    }
    return settings;
}

}  // namespace vantrel::shell::detail
