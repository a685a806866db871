// What a deep link may hand to the client window program: only http and https servers, and
// no value that the client would read as an option.
#pragma once

#include "base/error.h"
#include "deep_link/platform_client_launch.h"

namespace vantrel::deep_link {

// The launch with its server in the one form that the client loads (base/url/web_url.h: read as
// the webview reads it, with an ASCII host). Fails with "refusing a client server that is not
// an http or https URL: {server}" or "refusing a client argument that starts with '-': {value}".
ErrorOr<PlatformClientLaunch> check_client_launch(PlatformClientLaunch launch);

}  // namespace vantrel::deep_link
