/*
 * Puts a list of indexes in random order, drawing on a generator seeded once per thread.
 */
#include "runtime/select.h"

#include <algorithm>

namespace vantrel::rt::detail {

std::vector<std::size_t> shuffled(std::vector<std::size_t> indexes) {
    thread_local std::minstd_rand generator{std::random_device{}()};
    std::shuffle(indexes.begin(), indexes.end(), generator);
    return indexes;
}

}  // namespace vantrel::rt::detail
