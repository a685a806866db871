// A GLib main context of its own, run from inside the main loop. What a library starts while it
// is the thread-default context calls back here (GIO's tasks, D-Bus replies and name watches keep
// to the context they were started in), and one round of it (one dispatch of what is ready in it)
// is one dispatch of the main loop, with this context pushed as the thread-default one meanwhile,
// so that what those callbacks start in turn stays here too. After each round, `after_round` is
// called, outside the round: it may destroy this object. Main loop only.
#pragma once

#include <functional>

#include <glib.h>

namespace vantrel::shell::desktop {

class NestedContext {
public:
    explicit NestedContext(std::function<void()> after_round);
    ~NestedContext();
    NestedContext(const NestedContext&) = delete;
    NestedContext& operator=(const NestedContext&) = delete;

    // Runs `start` with this context as the thread-default one.
    template <class Start>
    auto started_here(Start start) {
        g_main_context_push_thread_default(context_);
        struct Pop {
            GMainContext* context;
            ~Pop() { g_main_context_pop_thread_default(context); }
        } pop{context_};
        return start();
    }

    // Makes a round come soon even when nothing else is ready there (`after_round` follows it).
    void wake();

private:
    struct Source;  // the main loop's source that runs it

    GMainContext* context_;
    Source* source_;
};

}  // namespace vantrel::shell::desktop
