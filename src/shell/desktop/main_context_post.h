// Hands work to the thread that runs a GLib main context, the way the desktop pieces reach GTK
// from other threads.
#pragma once

#include <functional>

#include <glib.h>

namespace vantrel::shell::desktop {

// Runs a function on the main loop's thread.
using PostToMain = std::function<void(std::function<void()>)>;

// Posts to `context` (null: the global default context) with g_main_context_invoke: called from
// the thread that owns the context, the function runs at once.
PostToMain post_to_context(GMainContext* context = nullptr);

}  // namespace vantrel::shell::desktop
