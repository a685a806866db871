// The tray command: its arguments in object and array forms, the permission, the display name,
// and the update it hands to the tray.
#include <gtest/gtest.h>

#include "sdk/command_caller.h"
#include "sdk/tray/commands.h"
#include "sdk/tray/fake_menu_editor.h"
#include "sdk/tray/tray_manager.h"

namespace vantrel::sdk::tray {
namespace {

using Menu = std::vector<std::string>;

// A request goes in as JSON text, passes decoding, the permission check and the item checks, and
// ends as steps on the fake menu, which the tests read back through `shown` and `take_steps`.
class SetItemsCommand : public ::testing::Test {
protected:
    SetItemsCommand() { caller.manage(manager); }

    // The reply's value as JSON text, or the refusal.
    std::string answer(std::string_view application, std::string_view request) {
        // The request is spliced in as raw JSON, so the columns in the refusals count from the
        // start of the whole argument text. For dev.one the text before the request takes 37
        // characters, so the request `{}` ends at column 39.
        auto reply = caller.call("application_tray_set_items", R"({"applicationId":")" + std::string(application) +
                                                                   R"(","request":)" + std::string(request) + "}");
        // A successful call replies with JSON null, which dumps as the text "null".
        if (reply.refusal) return *reply.refusal;
        return reply.value->dump();
    }

    // Declared before the manager, whose initializer takes it: members are built in the order they
    // are declared.
    std::shared_ptr<test::FakeMenuEditor> menu = std::make_shared<test::FakeMenuEditor>();
    std::shared_ptr<TrayManager> manager = std::make_shared<TrayManager>(menu);
    // dev.one holds the permission and dev.none a different one. dev.gone, used further down, is
    // not registered at all and gets the same refusal as dev.none.
    sdk::test::CommandCaller caller{commands(), {
        {"dev.one", packages::RegisteredApplication{"One", "/p/one", "/p/one", {"tray:contribute"}}},
        {"dev.none", packages::RegisteredApplication{"None", "/p/none", "/p/none", {"fs:readWrite"}}},
    }};
};

TEST_F(SetItemsCommand, ItemsComeAsObjectsOrArraysOfFourAndTheRequestAsAnArrayOfTheList) {
    struct Case {
        const char* request;
        Menu menu;
    };
    // The cases run against one manager, so their order counts: id `a` keeps menu id 1 through the
    // first three, and the empty list then takes the submenu away. Unknown fields are skipped, a
    // missing `enabled` means true, and a null status gives no icon. In the array form the places
    // are id, label, enabled, status.
    const std::vector<Case> cases = {
        {R"({"items":[{"id":"a","label":" Build ","status":"positive","extra":1}],"other":true})",
         {"Show", "One{vantrel.tray.application.1=Build icon(82,201,150)}", "Quit"}},
        {R"({"items":[{"id":"a","label":"Build","enabled":false,"status":null}]})",
         {"Show", "One{vantrel.tray.application.1=Build off}", "Quit"}},
        {R"([[["a","Build",true,"negative"],["b","Test",false,null]]])",
         {"Show", "One{vantrel.tray.application.1=Build icon(240,111,126),vantrel.tray.application.2=Test off}",
          "Quit"}},
        {R"({"items":[]})", {"Show", "Quit"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answer("dev.one", c.request), "null") << c.request;
        EXPECT_EQ(menu->shown(), c.menu) << c.request;
    }
}

TEST_F(SetItemsCommand, RefusesBadArgumentsThenMissingPermissionThenBadItemsAndChangesNothing) {
    const std::string args = "invalid args `request` for command `application_tray_set_items`: ";
    struct Case {
        const char* application;
        const char* request;
        std::string refusal;
    };
    // dev.none sends a blank label as well, yet the refusal names the permission, so items are
    // checked after it. In the last case the raw literal holds the JSON escape `\t`, which
    // decoding turns into a real tab, a control character that the id check refuses.
    const std::vector<Case> cases = {
        {"dev.one", R"({})", args + "missing field `items` at line 1 column 39"},
        {"dev.one", R"({"items":[{"id":"a"}]})", args + "missing field `label` at line 1 column 57"},
        {"dev.one", R"({"items":[{"id":"a","label":"A","status":"warning"}]})",
         args + "unknown variant `warning`, expected one of `negative`, `neutral`, `positive`, `progress` at line 1 "
                "column 87"},
        {"dev.one", R"({"items":[{"id":"a","label":"A","status":"Positive"}]})",
         args + "unknown variant `Positive`, expected one of `negative`, `neutral`, `positive`, `progress` at line 1 "
                "column 88"},
        {"dev.one", R"({"items":[{"id":"a","label":"A","enabled":null}]})",
         args + "invalid type: null, expected a boolean at line 1 column 83"},
        {"dev.one", R"({"items":[["a","A",true]]})",
         args + "invalid length 3, expected struct ApplicationTrayItem with 4 elements at line 1 column 61"},
        {"dev.one", R"({"items":[["a","A",true,null,1]]})",
         args + "invalid length 5, expected fewer elements in array at line 1 column 68"},
        {"dev.one", R"({"items":["a"]})", args + "invalid type: string \"a\", expected struct ApplicationTrayItem at line 1 column 50"},
        {"dev.none", R"({"items":[{"id":"a","label":" "}]})", "application dev.none does not have permission tray:contribute"},
        {"dev.gone", R"({"items":[]})", "application dev.gone does not have permission tray:contribute"},
        {"dev.one", R"({"items":[{"id":"a","label":" "}]})", "tray item a label must contain between 1 and 128 bytes"},
        {"dev.one", R"({"items":[{"id":"a\t","label":"A"}]})", "invalid tray item id: a\t"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answer(c.application, c.request), c.refusal) << c.request;
        // An empty step list shows that the refusal came before the menu was touched.
        EXPECT_EQ(menu->take_steps(), std::vector<std::string>{}) << c.request;
    }
}

}  // namespace
}  // namespace vantrel::sdk::tray
