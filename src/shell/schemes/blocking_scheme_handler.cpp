/*
 * Wraps a plain function from request to response as a scheme handler. Each request moves into a
 * job of its own together with its responder, and the jobs share one copy of the function, so it
 * must stand being called from several pool threads at once.
 */
#include "shell/schemes/blocking_scheme_handler.h"

#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "shell/app_handle.h"

namespace vantrel::shell {

SchemeHandler answered_on_blocking_pool(SchemeServe serve) {
    auto shared = std::make_shared<const SchemeServe>(std::move(serve));
    return [shared](AppHandle app, SchemeRequest request, SchemeResponder responder) {
        auto job = [shared, request = std::move(request), responder = std::move(responder)] {
            responder.respond((*shared)(request));
        };
        rt::run_blocking_detached(std::move(job), app.runtime().blocking_executor());
    };
}

}  // namespace vantrel::shell
