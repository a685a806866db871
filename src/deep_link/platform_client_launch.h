// A deep link's request to start the client window program: the server it shows and the
// title of its window, both non-empty and trimmed.
#pragma once

#include <string>

namespace vantrel::deep_link {

struct PlatformClientLaunch {
    std::string server;  // passed after "-s"
    std::string title;   // passed after "-t"
    bool operator==(const PlatformClientLaunch&) const = default;
};

}  // namespace vantrel::deep_link
