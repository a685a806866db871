// What an application asks to run: an executable of its package, its arguments, variables
// added to the inherited environment, and whether nobody supervises it. Read from an object
// ("arguments" is another name for "args"; giving both is a duplicate) or from an array
// [file, args, env, detached].
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/decoder.h"

namespace vantrel::sdk::process {

struct ProcessRequest {
    std::string file;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    bool detached = false;
};

// The first pair, in name order, whose name is empty or holds "=" or NUL, or whose value holds
// NUL, gives its error text.
ErrorOr<void> validate_process_env(const std::map<std::string, std::string>& env);

}  // namespace vantrel::sdk::process

template <>
struct vantrel::json::Decoder<vantrel::sdk::process::ProcessRequest> {
    static constexpr std::string_view expected = "struct ProcessRequest";
    static ErrorOr<sdk::process::ProcessRequest> decode(const Node& node);
};
