/*
 * Refuses option-like values first, then replaces the server with its parsed form, so callers must
 * go on with the returned launch and not with their own copy.
 */
#include "deep_link/launch_admission.h"

#include <fmt/format.h>

#include "base/url/web_url.h"

namespace vantrel::deep_link {

ErrorOr<PlatformClientLaunch> check_client_launch(PlatformClientLaunch launch) {
    for (const std::string* value : {&launch.server, &launch.title})
        if (value->starts_with('-'))
            return make_error(fmt::format("refusing a client argument that starts with '-': {}", *value));
    const auto server = url::parse_web_url(launch.server);
    if (!server)
        return make_error(fmt::format("refusing a client server that is not an http or https URL: {}", launch.server));
    // A title that was copied from the server keeps its earlier text.
    launch.server = server->href();
    return launch;
}

}  // namespace vantrel::deep_link
