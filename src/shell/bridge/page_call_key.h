// The page-call key: a random secret drawn once per run. The shell hands it to its own pages
// and refuses every page-to-native call that does not carry it.
#pragma once

#include <string>

#include "base/error.h"

namespace vantrel::shell {

// 32 lower-case hex digits from 16 bytes of getrandom(2).
ErrorOr<std::string> draw_page_call_key();

}  // namespace vantrel::shell
