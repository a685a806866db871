/*
 * Matches a label against a pattern in one forward scan that backs up no further than the latest
 * star, without recursion or allocation.
 */
#include "lib/capabilities/label_glob.h"

#include <cstddef>

namespace vantrel::capabilities {

bool glob_matches(std::string_view pattern, std::string_view text) {
    // Greedy match with one back-track point: the last "*" seen.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            // Lets the star swallow one more character and retries: "*-b" against "a-a-b" fails at
            // the second "a", then restarts from there.
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace vantrel::capabilities
