// Preloaded into vantrel (LD_PRELOAD) by its tray test: a machine so busy that GIO's thread pool
// is full when the program makes its first tray icon, and stays full until the requests that the
// icon's library put to the pool have started, one by one (see busy_gio_pool.h).
#include <dlfcn.h>

#include <gio/gio.h>

#include <utility>

#include "fakes/busy_gio_pool.h"

extern "C" {

struct _AppIndicator;

// libayatana-appindicator's constructor (app-indicator.h), which the tray calls.
_AppIndicator* app_indicator_new_with_path(const gchar* id, const gchar* icon_name, int category,
                                           const gchar* icon_theme_path) {
    using Make = _AppIndicator* (*)(const gchar*, const gchar*, int, const gchar*);
    static const auto make = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "app_indicator_new_with_path"));
    static bool first = true;
    if (!std::exchange(first, false)) return make(id, icon_name, category, icon_theme_path);
    // Released below, once the icon's requests have started; kept to the end of the process.
    auto* pool = new vantrel::fakes::BusyGioPool();
    _AppIndicator* indicator = make(id, icon_name, category, icon_theme_path);
    pool->release_after_the_waiting_tasks();
    return indicator;
}

}  // extern "C"
