// What a deep link may hand to the client window program: only http and https servers, and
// no value that the client would read as an option.
#pragma once

#include "base/error.h"
#include "deep_link/platform_client_launch.h"

namespace vantrel::deep_link {

// Fails with "refusing a client server that is not an http or https URL: {server}" or
// "refusing a client argument that starts with '-': {value}".
ErrorOr<void> check_client_launch(const PlatformClientLaunch& launch);

}  // namespace vantrel::deep_link
