// Private URI schemes on the web context: each request goes to its handler with a responder
// that may answer later from any thread; the answer is sent from the main loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "shell/app_handle.h"
#include "shell/main_thread.h"
#include "shell/schemes/uri_scheme.h"
#include "shell/windows/windows.h"

namespace vantrel::shell::detail {

class UriSchemes {
public:
    // `app` gives the handle that handlers are called with.
    UriSchemes(std::shared_ptr<MainThread> main, Windows& windows, std::function<AppHandle()> app)
        : main_(std::move(main)), windows_(windows), app_(std::move(app)) {}
    UriSchemes(const UriSchemes&) = delete;
    UriSchemes& operator=(const UriSchemes&) = delete;

    // Main thread, at build.
    void register_scheme(WebKitWebContext* context, const std::string& scheme, SchemeHandler handler);

    // Main thread: a request of a registered scheme.
    void handle(WebKitURISchemeRequest* request, const SchemeHandler& handler);

private:
    std::shared_ptr<MainThread> main_;
    Windows& windows_;
    std::function<AppHandle()> app_;
};

}  // namespace vantrel::shell::detail
