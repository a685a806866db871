// How defaults and patches are merged into a stored configuration.
#include <gtest/gtest.h>

#include "subsystems/tov/agent/session/config_merge.h"
#include "subsystems/tov/agent/session/session_folder_support.h"

namespace vantrel::tov {
namespace {

using testing::parse_json;

// One pair of inputs has two expected results: in the first the stored value wins a conflict, in
// the second the other value does.
struct MergeCase {
    const char* stored;
    const char* other;
    const char* with_defaults;
    const char* overwritten;
};

// Objects merge at every depth, while arrays are taken whole: y is [1,2] with defaults and [3]
// when overwritten. A null overwrites like any other value, but an empty object removes nothing,
// so {"b":1} survives {}. When the root is no object, defaults leave it alone and a patch replaces
// it.
const MergeCase kMerges[] = {
    {R"({"a":{"x":1,"y":[1,2]},"b":true})", R"({"a":{"y":[3]},"c":5})",
     R"({"a":{"x":1,"y":[1,2]},"b":true,"c":5})", R"({"a":{"x":1,"y":[3]},"b":true,"c":5})"},
    {R"({"a":{"x":1}})", R"({"a":{"x":2,"z":{"deep":true}}})", R"({"a":{"x":1,"z":{"deep":true}}})",
     R"({"a":{"x":2,"z":{"deep":true}}})"},
    {R"({"a":"text"})", R"({"a":{"x":1}})", R"({"a":"text"})", R"({"a":{"x":1}})"},
    {R"({"a":{"x":1}})", R"({"a":"text"})", R"({"a":{"x":1}})", R"({"a":"text"})"},
    {R"({"a":[1,{"k":1}]})", R"({"a":[{"k":2}]})", R"({"a":[1,{"k":1}]})", R"({"a":[{"k":2}]})"},
    {R"({"a":1})", R"({"a":null})", R"({"a":1})", R"({"a":null})"},
    {R"({})", R"({"a":{}})", R"({"a":{}})", R"({"a":{}})"},
    {R"({"a":{"b":1}})", R"({"a":{}})", R"({"a":{"b":1}})", R"({"a":{"b":1}})"},
    {R"([1])", R"({"a":1})", R"([1])", R"({"a":1})"},
};

TEST(ConfigMerge, DefaultsFillGapsAndPatchesWinLeafByLeaf) {
    for (const auto& c : kMerges) {
        json::Value with_defaults = parse_json(c.stored);
        merge_config_defaults(with_defaults, parse_json(c.other));
        EXPECT_EQ(with_defaults, parse_json(c.with_defaults)) << c.stored << " + " << c.other;

        // Parsed again because both merges change their first argument in place, and this one must
        // not start from the result of the other.
        json::Value overwritten = parse_json(c.stored);
        merge_config_overwrite(overwritten, parse_json(c.other));
        EXPECT_EQ(overwritten, parse_json(c.overwritten)) << c.stored << " + " << c.other;
    }
}

}  // namespace
}  // namespace vantrel::tov
