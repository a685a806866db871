// A scheme handler whose answer needs file work: the request is answered from the runtime's
// blocking pool, so the main loop never waits on the disk.
#pragma once

#include <functional>

#include "shell/schemes/uri_scheme.h"

namespace vantrel::shell {

using SchemeServe = std::function<SchemeResponse(const SchemeRequest&)>;

// `serve` runs on the blocking pool, once per request; a request that the pool drops at
// shutdown is answered by the responder's own failure.
SchemeHandler answered_on_blocking_pool(SchemeServe serve);

}  // namespace vantrel::shell
