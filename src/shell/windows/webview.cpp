// Webview operations by label, carried out on the main loop.
#include "shell/windows/webview.h"

#include "shell/shell_core.h"
#include "shell/shell_texts.h"

namespace vantrel::shell {
namespace {

using detail::Core;
using detail::WebviewEntry;

using Action = std::function<void(WebviewEntry&)>;

// Called on the main thread, at once; from another thread, posted (the webview must exist now).
ErrorOr<void> act(const AppHandle& app, const std::string& label, Action action) {
    const auto& core = app.core();
    // This check answers the caller before anything is posted. The webview can still go before the
    // posted run starts, so the run looks it up again and then does nothing, although the caller
    // has already been told of success.
    if (!app.has_webview(label)) return make_error(texts::webview_not_found(label));
    auto run = [core, label, action = std::move(action)] {
        if (WebviewEntry* entry = core->windows->find_webview(label)) action(*entry);
    };
    if (!core->main->invoke(std::move(run))) return make_error(std::string(texts::loop_ended));
    return {};
}

}  // namespace

ErrorOr<void> Webview::load_url(std::string url) const {
    // The closure owns the string, so c_str() still points at live text when the load runs later
    // from the loop.
    return act(app_, label_, [url = std::move(url)](WebviewEntry& w) { webkit_web_view_load_uri(w.view, url.c_str()); });
}

ErrorOr<void> Webview::set_zoom(double factor) const {
    return act(app_, label_, [factor](WebviewEntry& w) { webkit_web_view_set_zoom_level(w.view, factor); });
}

ErrorOr<bool> Webview::is_devtools_open() const {
    auto core = app_.core();
    return core->main->call<bool>([core, label = label_]() -> ErrorOr<bool> {
        WebviewEntry* entry = core->windows->find_webview(label);
        if (!entry) return make_error(texts::webview_not_found(label));
        // This is the entry's own flag, not a question to WebKit. open_devtools and close_devtools
        // set it, and Windows::devtools_closed clears it when the inspector reports that it was
        // closed.
        return entry->devtools_open;
    });
}

ErrorOr<void> Webview::open_devtools() const {
    return act(app_, label_, [](WebviewEntry& w) {
        webkit_web_inspector_show(webkit_web_view_get_inspector(w.view));
        w.devtools_open = true;
    });
}

ErrorOr<void> Webview::close_devtools() const {
    return act(app_, label_, [](WebviewEntry& w) {
        webkit_web_inspector_close(webkit_web_view_get_inspector(w.view));
        // Cleared at once, without waiting for the inspector's "closed" signal, which clears the
        // same flag again without harm.
        w.devtools_open = false;
    });
}

}  // namespace vantrel::shell
