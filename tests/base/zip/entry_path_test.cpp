// Which entry names may be written below a destination, and where.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/zip/entry_path.h"

namespace vantrel::zip {
namespace {

using Parts = std::vector<std::string>;

TEST(EnclosedPath, NamesBelowTheDestination) {
    struct Case {
        std::string name;
        std::optional<Parts> parts;
    };
    const Case cases[] = {
        {"a.txt", Parts{"a.txt"}},
        {"dir/", Parts{"dir"}},
        {"a/b/c.txt", Parts{"a", "b", "c.txt"}},
        {"./a//b", Parts{"a", "b"}},
        {"docs/../readme.txt", Parts{"readme.txt"}},
        // A backslash is an ordinary character of a name here, not a separator.
        {"dir\\", Parts{"dir\\"}},
        {"a\\b", Parts{"a\\b"}},
        {"a\\b/../c", Parts{"c"}},
        {"\\evil", Parts{"\\evil"}},
        {"..\\evil", Parts{"..\\evil"}},
        {"a\\..\\..\\evil", Parts{"a\\..\\..\\evil"}},
        {"C:/evil", Parts{"C:", "evil"}},
        {"c:evil", Parts{"c:evil"}},
        {"a/..\\b", Parts{"a", "..\\b"}},
        {"", std::nullopt},
        {"../evil", std::nullopt},
        {"a/../../evil", std::nullopt},
        {"a\\b/../../evil", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"a/.", std::nullopt},
        {"a/..", std::nullopt},
        {"a/../", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enclosed_path(c.name), c.parts);
    }
}

}  // namespace
}  // namespace vantrel::zip
