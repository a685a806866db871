/*
 * Reads manifest texts into an ApplicationManifest, turns the records back into JSON and compares
 * the written text byte for byte. Member order, defaults and the handling of unknown members are
 * therefore all part of what is checked. Both tests go through the same reader helper and differ
 * in whether the optional members are given.
 */
#include "packages/manifest/manifest_json.h"

#include <gtest/gtest.h>

#include "base/json/reader.h"
#include "packages/manifest/manifest_records.h"

namespace vantrel::packages {
namespace {

// A failed parse is recorded without ending the test, and an empty manifest stands in, so the
// comparison that follows fails too instead of reading a missing value.
ApplicationManifest read(std::string_view text) {
    auto manifest = json::read<ApplicationManifest>(text);
    EXPECT_TRUE(manifest) << manifest.error().message;
    return manifest.value_or(ApplicationManifest{});
}

TEST(ManifestJson, WritesEveryMemberInTableOrderWithDefaults) {
    // The members come in nearly the reverse of the expected order, so the output order cannot be
    // borrowed from the input. The absent description, order and lists must appear as "", 0 and
    // [], "extra" must vanish, and the spaces in " N " must survive.
    const auto manifest = read(R"({"main":"./m.js","contributes":{},"engines":{"vantrel":"*"},"publisher":"P",
        "version":"1.0.0","name":" N ","id":"a.b","manifestVersion":1,"extra":true})");
    EXPECT_EQ(json::write(manifest_json(manifest)),
              R"({"manifestVersion":1,"id":"a.b","name":" N ","description":"","version":"1.0.0","publisher":"P",)"
              R"("order":0,"engines":{"vantrel":"*"},"main":"./m.js","activationEvents":[],"requires":[],)"
              R"("contributes":{"commands":[],"viewContainers":[],"views":[],"menus":{"view/title":[]}},)"
              R"("permissions":[]})");
}

TEST(ManifestJson, WritesContributionsInTableOrderAndIconsAsGivenWithSortedMembers) {
    const auto manifest = read(R"({"manifestVersion":1,"id":"a","name":"N","version":"1.0.0","publisher":"P",
        "order":-3,"engines":{"vantrel":"*"},"main":"./m.js","requires":["x"],"activationEvents":["onStartupFinished"],
        "contributes":{"menus":{"view/title":[{"view":"v","command":"c","more":1}]},
          "views":[{"entry":"./v.html","container":"b","title":"V","id":"v"}],
          "viewContainers":[{"icon":"vantrel:logo","location":"center","title":"","id":"b"}],
          "commands":[{"icon":{"z":[1,{"b":2,"a":1}],"light":"./l.svg","dark":"./d.svg"},"title":"C","command":"c"}]},
        "permissions":["fs:readWrite"]})");
    // The icon is kept as free JSON: its unknown "z" stays, while the menu item's unknown "more"
    // is dropped. Object members are sorted at each depth, so z, light, dark becomes dark, light,
    // z, but the array inside "z" keeps its element order.
    EXPECT_EQ(json::write(manifest_json(manifest)["contributes"]),
              R"({"commands":[{"command":"c","title":"C","icon":{"dark":"./d.svg","light":"./l.svg","z":[1,{"a":1,"b":2}]}}],)"
              R"("viewContainers":[{"id":"b","title":"","location":"center","icon":"vantrel:logo"}],)"
              R"("views":[{"id":"v","title":"V","container":"b","entry":"./v.html"}],)"
              R"("menus":{"view/title":[{"command":"c","view":"v"}]}})");
    EXPECT_EQ(manifest_json(manifest)["order"], -3);
    EXPECT_EQ(json::write(manifest_json(manifest)["requires"]), R"(["x"])");
}

}  // namespace
}  // namespace vantrel::packages
