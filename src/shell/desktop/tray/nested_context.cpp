#include "shell/desktop/tray/nested_context.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vantrel::shell::desktop {

// The main loop's source that runs the inner context: each main loop iteration prepares the inner
// context and polls what it waits on (its wake-up descriptor, which another thread signals when it
// adds a source there: the main thread owns the context), then checks it and dispatches a round.
struct NestedContext::Source {
    struct State {
        GMainContext* inner;
        std::function<void()> after_round;
        std::vector<GPollFD> fds;     // registered with the main loop until the inner context wants others
        std::vector<GPollFD> wanted;  // what the inner context wants polled this round
        gint priority = G_PRIORITY_DEFAULT;
    };
    GSource base;
    State* state;  // lives as long as the source: a round's callback may end the owner

    static bool same_polls(const std::vector<GPollFD>& a, const std::vector<GPollFD>& b) {
        return std::ranges::equal(a, b, [](const GPollFD& x, const GPollFD& y) {
            return x.fd == y.fd && x.events == y.events;
        });
    }

    static gboolean prepare(GSource* base, gint* timeout) {
        State& state = *reinterpret_cast<Source*>(base)->state;
        const bool ready = g_main_context_prepare(state.inner, &state.priority);
        state.wanted.resize(std::max<std::size_t>(state.wanted.size(), 4));
        for (;;) {
            const gint wanted = g_main_context_query(state.inner, state.priority, timeout, state.wanted.data(),
                                                     static_cast<gint>(state.wanted.size()));
            const bool fitted = static_cast<std::size_t>(wanted) <= state.wanted.size();
            state.wanted.resize(static_cast<std::size_t>(wanted));
            if (fitted) break;
        }
        // Changing the main loop's polls wakes it: they change only when the inner context's do,
        // or every round would wake the next one, and the main loop would never sleep.
        if (!same_polls(state.fds, state.wanted)) {
            for (auto& fd : state.fds) g_source_remove_poll(base, &fd);
            state.fds = state.wanted;
            for (auto& fd : state.fds) g_source_add_poll(base, &fd);
        }
        // GLib wants each round to go prepare, query, check, dispatch: ready sources wait for
        // check(), which the main loop calls after a poll that does not wait.
        if (ready) *timeout = 0;
        return FALSE;
    }

    static gboolean check(GSource* base) {
        State& state = *reinterpret_cast<Source*>(base)->state;
        return g_main_context_check(state.inner, state.priority, state.fds.data(), static_cast<gint>(state.fds.size()));
    }

    static gboolean dispatch(GSource* base, GSourceFunc, gpointer) {
        State& state = *reinterpret_cast<Source*>(base)->state;
        g_main_context_push_thread_default(state.inner);
        g_main_context_dispatch(state.inner);
        g_main_context_pop_thread_default(state.inner);
        state.after_round();
        return G_SOURCE_CONTINUE;
    }

    static void finalize(GSource* base) { delete reinterpret_cast<Source*>(base)->state; }

    static GSourceFuncs funcs;
};

GSourceFuncs NestedContext::Source::funcs = {prepare, check, dispatch, finalize, nullptr, nullptr};

NestedContext::NestedContext(std::function<void()> after_round) : context_(g_main_context_new()) {
    // The main thread owns it for good: only the owner may run it, and a source that another
    // thread adds to an owned context wakes it.
    g_main_context_acquire(context_);
    source_ = reinterpret_cast<Source*>(g_source_new(&Source::funcs, sizeof(Source)));
    source_->state = new Source::State{.inner = context_, .after_round = std::move(after_round), .fds = {}};
    g_source_attach(&source_->base, nullptr);
}

NestedContext::~NestedContext() {
    // A round's callback may be what ends this object: the callback goes with the source, once
    // the main loop has let go of it; a destroyed source is not dispatched again.
    g_source_destroy(&source_->base);
    g_source_unref(&source_->base);
    g_main_context_release(context_);
    g_main_context_unref(context_);
}

void NestedContext::wake() {
    GSource* idle = g_idle_source_new();
    g_source_set_callback(idle, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(idle, context_);
    g_source_unref(idle);
}

}  // namespace vantrel::shell::desktop
