// The MCP bridge messages: a page's answer, an MCP program's request in object and array
// form, and the request as it is forwarded to the page.
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "subsystems/tov/server/models/bridge.h"

namespace vantrel::tov {
namespace {

// Feeds literal JSON texts to the two readers and compares the resulting fields, or the start of
// the error text, and hands values to the two writers to compare their output byte for byte. A
// message can arrive as an object, where members are found by name, or as an array, where position
// alone decides the field. The array orders differ: a response is type, request id, payload, while
// a request is type, payload, client. Readers return a value or an error, so a test asserts
// success before it looks inside. The last test joins both directions by reading a response and
// writing it again.
TEST(ClientBridgeResponse, ReadsTheObjectAndTheArrayForm) {
    const auto object =
        deserialize_client_bridge_response(R"({"type":"client/response","request_id":"r1","payload":{"ok":[1]}})");
    ASSERT_TRUE(object) << object.error().message;
    EXPECT_EQ(object->type, "client/response");
    EXPECT_EQ(object->request_id, "r1");
    // The payload is compared as a parsed value, so spacing and key order in the text play no
    // part.
    EXPECT_EQ(object->payload, json::Value::parse(R"({"ok":[1]})"));

    // A payload need not be an object: here the third element is a bare `true`.
    const auto array = deserialize_client_bridge_response(R"(["client/response","r1",true])");
    ASSERT_TRUE(array) << array.error().message;
    EXPECT_EQ(array->type, "client/response");
    EXPECT_EQ(array->request_id, "r1");
    EXPECT_EQ(array->payload, json::Value(true));

    // A null payload is a payload.
    const auto null_payload = deserialize_client_bridge_response(R"({"type":"t","request_id":"r","payload":null})");
    ASSERT_TRUE(null_payload) << null_payload.error().message;
    EXPECT_TRUE(null_payload->payload.is_null());
}

TEST(ClientBridgeResponse, NeedsAPayload) {
    const auto object = deserialize_client_bridge_response(R"({"type":"client/response","request_id":"r1"})");
    ASSERT_FALSE(object);
    EXPECT_THAT(object.error().message, ::testing::StartsWith("missing field `payload`"));
    // With no names in the array form, the missing third element is reported by the count found,
    // 2, and the count wanted, 3, and not by the name `payload`.
    const auto array = deserialize_client_bridge_response(R"(["client/response","r1"])");
    ASSERT_FALSE(array);
    EXPECT_THAT(array.error().message,
                ::testing::StartsWith("invalid length 2, expected struct ClientBridgeResponse with 3 elements"));
}

TEST(ClientBridgeRequestText, ReadsTheObjectForm) {
    // The leading `request_id` is no member of this message and is skipped without an error. The
    // tab is an arbitrary JSON value that is kept whole, nested array included.
    const auto request = deserialize_client_bridge_request_text(
        R"({"request_id":"ignored","type":"client/request","client_uuid":"c1",)"
        R"("payload":{"action":"open","tab":{"b":1,"a":[2]}}})");
    ASSERT_TRUE(request) << request.error().message;
    EXPECT_EQ(request->type, "client/request");
    EXPECT_EQ(request->client_uuid, "c1");
    EXPECT_EQ(request->payload.action, "open");
    ASSERT_TRUE(request->payload.tab);
    EXPECT_EQ(*request->payload.tab, json::Value::parse(R"({"a":[2],"b":1})"));
}

TEST(ClientBridgeRequestText, ReadsTheArrayFormAsTypePayloadClient) {
    // The payload has an array form of its own, nested in the outer one: `["close",3]` gives
    // action "close" and tab 3. The client comes last here, although the object text above names
    // it before the payload.
    const auto request = deserialize_client_bridge_request_text(R"(["client/request",["close",3],"c2"])");
    ASSERT_TRUE(request) << request.error().message;
    EXPECT_EQ(request->type, "client/request");
    EXPECT_EQ(request->payload.action, "close");
    // Comparing the optional with a value also fails when the tab is absent, so no separate
    // presence check is needed.
    EXPECT_EQ(request->payload.tab, json::Value(3));
    EXPECT_EQ(request->client_uuid, "c2");
}

TEST(ClientBridgeRequestText, ANullOrAbsentTabIsNoTab) {
    for (std::string_view text : {
             R"({"type":"t","payload":{"action":"a","tab":null},"client_uuid":"c"})",
             R"({"type":"t","payload":{"action":"a"},"client_uuid":"c"})",
             R"(["t",["a"],"c"])",
             R"(["t",["a",null],"c"])",
         }) {
        // The last two texts show that the payload array may stop after the action: `["a"]` and
        // `["a",null]` both read as no tab. The outer array has no such leeway, and a missing
        // client there is an error.
        const auto request = deserialize_client_bridge_request_text(text);
        ASSERT_TRUE(request) << text << ": " << request.error().message;
        EXPECT_EQ(request->payload.tab, std::nullopt) << text;
    }
    // Falsy values other than null are tabs.
    const auto zero =
        deserialize_client_bridge_request_text(R"({"type":"t","payload":{"action":"a","tab":0},"client_uuid":"c"})");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->payload.tab, json::Value(0));
}

TEST(ClientBridgeRequestText, RefusesRepeatedAndMissingMembers) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // A repeat is refused even when both values are equal, as with the two `"client_uuid":"c"`
    // members, so neither the first nor the last one silently wins. The checks apply at both
    // levels: `type` and `client_uuid` outside, `action` and `tab` inside the payload.
    for (const auto& c : {
             Case{R"({"type":"t","type":"u","payload":{"action":"a"},"client_uuid":"c"})", "duplicate field `type`"},
             Case{R"({"type":"t","payload":{"action":"a","action":"b"},"client_uuid":"c"})", "duplicate field `action`"},
             Case{R"({"type":"t","payload":{"action":"a","tab":1,"tab":2},"client_uuid":"c"})", "duplicate field `tab`"},
             Case{R"({"type":"t","payload":{"action":"a"},"client_uuid":"c","client_uuid":"c"})",
                  "duplicate field `client_uuid`"},
             Case{R"({"type":"t","payload":{"action":"a"}})", "missing field `client_uuid`"},
             Case{R"({"type":"t","payload":{},"client_uuid":"c"})", "missing field `action`"},
             Case{R"(["t",{"action":"a"}])", "invalid length 2, expected struct ClientBridgeRequestText with 3 elements"},
         }) {
        const auto request = deserialize_client_bridge_request_text(c.text);
        ASSERT_FALSE(request) << c.text;
        // Only the start of the message is compared, which leaves open what follows the reason.
        EXPECT_THAT(request.error().message, ::testing::StartsWith(std::string(c.error))) << c.text;
    }
}

TEST(ClientBridgeRequest, IsWrittenInFieldOrderWithSortedTabKeys) {
    // The caller supplies the request id and the payload; the writer adds the type
    // `client/request` itself. The tab is given with `b` before `a` and comes out as `a`, `b`,
    // while the outer members keep their fixed order.
    EXPECT_EQ(serialize_client_bridge_request("r", {"open", json::Value::parse(R"({"b":1,"a":2})")}),
              R"({"type":"client/request","request_id":"r","payload":{"action":"open","tab":{"a":2,"b":1}}})");
    // Without a tab the key is left out altogether instead of being written as null.
    EXPECT_EQ(serialize_client_bridge_request("r", {"open", std::nullopt}),
              R"({"type":"client/request","request_id":"r","payload":{"action":"open"}})");
}

TEST(ClientBridgeResponse, IsWrittenBackInFieldOrder) {
    // The members arrive in the reverse of the written order and the payload keys as `z`, `a`, so
    // an output that merely echoed the input would fail the comparison below.
    const auto response = deserialize_client_bridge_response(
        R"({"payload":{"z":1,"a":"é"},"request_id":"r","type":"client/response"})");
    ASSERT_TRUE(response) << response.error().message;
    EXPECT_EQ(serialize_client_bridge_response(*response),
              R"({"type":"client/response","request_id":"r","payload":{"a":"é","z":1}})");
}

}  // namespace
}  // namespace vantrel::tov
