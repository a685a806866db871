// The page's configuration requests: which mode and which configuration a message selects, the
// replies as the page receives them, and the requests that are refused.
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/session/config_bridge.h"
#include "subsystems/tov/agent/session/session_folder_support.h"

namespace vantrel::tov {
namespace {

using testing::parse_json;
using testing::SessionFolderTest;

// Holds a top-level value, a table and an array inside that table, so that merging, replacing
// top-level keys and replacing everything each give a different result.
constexpr const char* kStored = "b = true\n\n[a]\nx = 1\ny = [1, 2]\n";

class ConfigBridge : public SessionFolderTest {};

// The reply lists "a" before "b" although the file has them the other way round, so the comparison
// does not depend on the file's order. Only this reply carries the capabilities, and its mode is
// "full", a word that replies to updates do not use.
TEST_F(ConfigBridge, GetAnswersWithTheStoredConfiguration) {
    write_config(kStored);
    const auto reply = answer_config_get(session_);
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(json::write(*reply),
              R"({"capabilities":{"mcpOAuthBrowser":true},"mode":"full","payload":{"a":{"x":1,"y":[1,2]},"b":true},)"
              R"("type":"bridge/config/snapshot"})");
}

// Nothing is written first. A get does not treat a missing file as an empty configuration, as a
// patch does.
TEST_F(ConfigBridge, GetOnADeletedFileFails) {
    const auto reply = answer_config_get(session_);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message,
              "failed to read session config " + config_path().string() + ": No such file or directory (os error 2)");
}

// The reply is the exact serialized text, member order included. It is also parsed again to decide
// what the file must hold afterwards.
struct UpdateCase {
    const char* message;
    const char* reply;
    friend void PrintTo(const UpdateCase& c, std::ostream* out) { *out << c.message; }
};

// The same payload, {"a":{"y":[3]},"c":5}, shows the three modes on the stored text. A patch keeps
// a.x and b and swaps the array whole, giving y = [3]. "replace" drops both a.x and b.
// "replace_keys" exchanges all of "a", losing a.x, but keeps b, and its reply still says "patch".
// "full" and "overwrite" act as "replace", while an unknown mode or one that is no string acts as
// a patch.
const UpdateCase kUpdates[] = {
    {R"({"type":"bridge/config/update","payload":{"a":{"y":[3]},"c":5}})",
     R"({"mode":"patch","payload":{"a":{"x":1,"y":[3]},"b":true,"c":5},"type":"bridge/config/snapshot"})"},
    {R"({"type":"bridge/config/update","mode":"unknown","payload":{"c":5}})",
     R"({"mode":"patch","payload":{"a":{"x":1,"y":[1,2]},"b":true,"c":5},"type":"bridge/config/snapshot"})"},
    {R"({"type":"bridge/config/update","mode":7,"payload":{"c":5}})",
     R"({"mode":"patch","payload":{"a":{"x":1,"y":[1,2]},"b":true,"c":5},"type":"bridge/config/snapshot"})"},
    {R"({"type":"bridge/config/update","mode":"replace","payload":{"a":{"y":[3]},"c":5}})",
     R"({"mode":"replace","payload":{"a":{"y":[3]},"c":5},"type":"bridge/config/snapshot"})"},
    {R"({"type":"bridge/config/update","mode":"full","config":{"c":5}})",
     R"({"mode":"replace","payload":{"c":5},"type":"bridge/config/snapshot"})"},
    {R"({"type":"bridge/config/update","mode":"overwrite","payload":{}})",
     R"({"mode":"replace","payload":{},"type":"bridge/config/snapshot"})"},
    {R"({"type":"bridge/config/update","mode":"replace_keys","payload":{"a":{"y":[3]},"c":5}})",
     R"({"mode":"patch","payload":{"a":{"y":[3]},"b":true,"c":5},"type":"bridge/config/snapshot"})"},
    // "payload" wins over "config", whatever it holds.
    {R"({"type":"bridge/config/update","payload":{"c":5},"config":{"d":6}})",
     R"({"mode":"patch","payload":{"a":{"x":1,"y":[1,2]},"b":true,"c":5},"type":"bridge/config/snapshot"})"},
    {R"({"type":"bridge/config/update","payload":null,"config":{"d":6}})",
     R"({"message":"bridge/config/update requires an object payload or config value","type":"bridge/error"})"},
    {R"({"type":"bridge/config/update","payload":"text","config":{"d":6}})",
     R"({"message":"bridge/config/update requires an object payload or config value","type":"bridge/error"})"},
    {R"({"type":"bridge/config/update","mode":"replace_keys","config":[1]})",
     R"({"message":"bridge/config/update requires an object payload or config value","type":"bridge/error"})"},
    // Without either, the message's own members are the patch.
    {R"({"type":"bridge/config/update","mode":"patch","model":"gpt","id":3})",
     R"({"mode":"patch","payload":{"a":{"x":1,"y":[1,2]},"b":true,"id":3,"model":"gpt"},"type":"bridge/config/snapshot"})"},
    {R"({"type":"bridge/config/update"})",
     R"({"mode":"patch","payload":{"a":{"x":1,"y":[1,2]},"b":true},"type":"bridge/config/snapshot"})"},
};

class ConfigUpdate : public SessionFolderTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(ConfigUpdate, AnswersAndStores) {
    // Written anew for each row, so no row sees the changes of another.
    write_config(kStored);
    const auto reply = answer_config_update(parse_json(GetParam().message), session_);
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(json::write(*reply), GetParam().reply);
    const json::Value expected = parse_json(GetParam().reply);
    // A refused request is still a successful result, one that holds an error frame, and must
    // leave the file byte for byte as it was. After an accepted one, a separate get has to return
    // the same payload, which proves the change reached the file and not just the reply.
    if (expected["type"] == "bridge/error")
        EXPECT_EQ(stored_text(), kStored);
    else
        EXPECT_EQ(expected["payload"], parse_json(json::write(*answer_config_get(session_)))["payload"]);
}

// Test names may hold only letters, digits and underscores, so the rows are numbered instead of
// being named after their messages.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigUpdate, ::testing::ValuesIn(kUpdates),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ConfigBridge, UpdateFailuresAreErrorsNotReplies) {
    // A patch has to read the stored text before it can merge, so it stops at the parse error.
    write_config("broken =");
    const auto broken = answer_config_update(parse_json(R"({"type":"bridge/config/update","payload":{"c":5}})"), session_);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().message.starts_with("failed to parse session config ")) << broken.error().message;

    // "full" does not read the stored file, so the broken text is no obstacle and the null in the
    // payload is what fails.
    const auto with_null =
        answer_config_update(parse_json(R"({"type":"bridge/config/update","mode":"full","payload":{"c":null}})"), session_);
    ASSERT_FALSE(with_null);
    EXPECT_EQ(with_null.error().message, "failed to serialize session config to TOML: unsupported null value");
    // Neither failure touched the file: the new text has to be complete before anything is
    // written.
    EXPECT_EQ(stored_text(), "broken =");
}

// "type", "mode", "config" and "payload" are left out, and every other member is kept with its
// nested values.
TEST(InlineConfig, IsTheMessageWithoutItsReservedMembers) {
    EXPECT_EQ(inline_config_from_message(parse_json(R"({"type":"t","mode":"m","config":1,"payload":2,"k":{"v":3}})")),
              parse_json(R"({"k":{"v":3}})"));
    // With no other members the result is an empty object, not null, which is why an update
    // without any content counts as a patch that changes nothing.
    EXPECT_EQ(inline_config_from_message(parse_json(R"({"type":"t"})")), json::Value::object());
    EXPECT_TRUE(inline_config_from_message(parse_json("[1]")).is_null());
}

}  // namespace
}  // namespace vantrel::tov
