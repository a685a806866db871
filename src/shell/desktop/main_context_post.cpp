/*
 * Wraps a GLib context in a function that carries callables to it, each as a heap copy that
 * run_once calls and delete_function frees.
 */
#include "shell/desktop/main_context_post.h"

namespace vantrel::shell::desktop {

namespace {

gboolean run_once(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    // One run is enough: the source goes away, and its data is freed with it.
    return G_SOURCE_REMOVE;
}

void delete_function(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

PostToMain post_to_context(GMainContext* context) {
    return [context](std::function<void()> work) {
        g_main_context_invoke_full(context, G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(work)),
                                   delete_function);
    };
}

}  // namespace vantrel::shell::desktop
