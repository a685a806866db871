// The built-in configuration of a program is built before the shell starts, on a thread of its
// own with an 8 MiB stack, never on the main thread.
#pragma once

#include <string_view>

#include "base/error.h"
#include "shell/app_config.h"

namespace vantrel::shell {

// The value of `build`, made on a thread named `thread_name` (at most 15 bytes are kept) while
// the caller waits. Fails with "unable to create thread with 8MiB stack: <cause>" when no thread
// can be started. When the build does not finish (it throws), `failure_line` goes to standard
// error and the process ends at once with status 101, without unwinding anything else.
ErrorOr<AppConfig> build_configuration_on_its_own_thread(AppConfig (*build)(), std::string_view thread_name,
                                                         std::string_view failure_line);

}  // namespace vantrel::shell
