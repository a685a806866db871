// What a second launch hands to the running instance: its arguments and working folder, sent as
// one JSON line {"args":[...],"cwd":"..."} and answered with the line "ok".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vantrel::shell::desktop {

struct InstanceLaunch {
    std::vector<std::string> args;  // the launch's whole command line, program name first
    std::string cwd;
    friend bool operator==(const InstanceLaunch&, const InstanceLaunch&) = default;
};

inline constexpr std::string_view kLaunchAcknowledgement = "ok\n";
// A launch line longer than this is refused.
inline constexpr std::size_t kMaxLaunchLine = 1 << 20;

// One line, ending in a line feed. Bytes that are not UTF-8 are replaced by U+FFFD.
std::string encode_launch(const InstanceLaunch& launch);
// The line without its line feed.
ErrorOr<InstanceLaunch> decode_launch(std::string_view line);

}  // namespace vantrel::shell::desktop
