// Work of many independent items, shared out from a thread that may block (a job on the
// blocking pool): the calling thread takes items itself, and helper jobs on the process's
// blocking pool take the others while there are any, so it never waits on helpers that the
// pool has not started (a busy pool only makes it slower, never stuck).
//
//   std::vector<Loaded> loaded(names.size());
//   rt::spread_over_blocking_pool(names.size(), [&](std::size_t i) { loaded[i] = load(names[i]); });
#pragma once

#include <cstddef>
#include <functional>

namespace vantrel::rt {

// Calls work(i) once for every i below `count`, each on one thread, and returns when all
// calls have returned. At most `max_helpers` helpers join in (fewer with fewer processors, none
// without a blocking pool). `work` must not throw.
void spread_over_blocking_pool(std::size_t count, const std::function<void(std::size_t)>& work,
                               std::size_t max_helpers = 7);

}  // namespace vantrel::rt
