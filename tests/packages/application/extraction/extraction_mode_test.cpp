// Which command lines choose the installer's extraction mode over the desktop application.
#include "packages/application/extraction/extraction_mode.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel::packages::extraction {
namespace {

// Passes whole argument vectors, program name included, to is_extraction_mode and compares the
// answer with the row's expectation. The option has to be the second argument and match exactly: a
// joined "=a.zip", one extra letter or a place behind a link gives false. With zero, two or three
// arguments after it the answer stays true.
TEST(ExtractionMode, OnlyTheExactOptionFirstChoosesIt) {
    struct Case {
        std::vector<const char*> argv;
        bool chosen;
    };
    const std::vector<Case> cases = {
        {{"vantrel"}, false},
        {{"vantrel", "--extract-application"}, true},
        {{"vantrel", "--extract-application", "a.zip", "dest"}, true},
        {{"vantrel", "--extract-application", "a.zip", "dest", "more"}, true},
        {{"vantrel", "--extract-application=a.zip", "dest"}, false},
        {{"vantrel", "--extract-applications", "a.zip", "dest"}, false},
        {{"vantrel", "vantrel://open", "--extract-application"}, false},
        {{"vantrel", "\xff", "a.zip", "dest"}, false},
    };
    for (const auto& c : cases) {
        // The size check keeps the one-argument row from reading past its vector.
        EXPECT_EQ(is_extraction_mode(static_cast<int>(c.argv.size()), c.argv.data()), c.chosen)
            << c.argv.size() << " arguments, the second " << (c.argv.size() > 1 ? c.argv[1] : "absent");
    }
}

}  // namespace
}  // namespace vantrel::packages::extraction
