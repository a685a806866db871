// The "_bridge" annotation: where it goes, what it keeps and the choices it offers.
#include "subsystems/tov/agent/message_approvals/annotation.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::tov {
namespace {

// Runs annotate_approval_request on parsed messages and compares the written-out JSON as text, so
// the order of members counts as well as their values. kRemembered is the annotation handed in for
// the table of shapes, and kFour is the text its members come to. Two further tests cover an
// annotation without a remembered choice and the functions that list the accepted choices.
const BridgeAnnotation kRemembered{"key", "acceptForSession", json::Value::array({"accept"})};
// alreadyAnswered has no field in BridgeAnnotation: it is true here because kRemembered holds a
// choice.
const std::string kFour = R"("acceptedChoices":["accept"],"alreadyAnswered":true,"rememberedChoice":"acceptForSession","scopeKey":"key")";

TEST(Annotation, Shapes) {
    struct Case {
        const char* name;
        ApprovalKind kind;
        std::string message;
        std::string annotated;
    };
    // The kinds treat an existing _bridge differently. A command merges into an object, so "mine"
    // survives while scopeKey "old" becomes "key", and it leaves [1] alone; an elicitation puts
    // the new object in place of whatever was there.
    const std::vector<Case> cases = {
        {"command: added", ApprovalKind::command, R"({"id":1,"params":{"command":"ls"}})",
         R"({"id":1,"params":{"_bridge":{)" + kFour + R"(},"command":"ls"}})"},
        {"command: other members kept", ApprovalKind::command,
         R"({"id":1,"params":{"_bridge":{"mine":1,"scopeKey":"old"}}})",
         R"({"id":1,"params":{"_bridge":{"acceptedChoices":["accept"],"alreadyAnswered":true,"mine":1,)"
         R"("rememberedChoice":"acceptForSession","scopeKey":"key"}}})"},
        {"command: a _bridge that is no object stays", ApprovalKind::command, R"({"id":1,"params":{"_bridge":[1]}})",
         R"({"id":1,"params":{"_bridge":[1]}})"},
        {"elicitation: replaced", ApprovalKind::elicitation, R"({"id":1,"params":{"_bridge":{"mine":1}}})",
         R"({"id":1,"params":{"_bridge":{)" + kFour + R"(}}})"},
        {"elicitation: a _bridge that is no object is replaced", ApprovalKind::elicitation,
         R"({"id":1,"params":{"_bridge":"x"}})", R"({"id":1,"params":{"_bridge":{)" + kFour + R"(}}})"},
        {"no params", ApprovalKind::command, R"({"id":1})", R"({"id":1})"},
        {"params not an object", ApprovalKind::elicitation, R"({"id":1,"params":[1]})", R"({"id":1,"params":[1]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json::Value message = json::Value::parse(c.message);
        // Changes the message in place, so each case parses its own copy.
        annotate_approval_request(message, c.kind, kRemembered);
        EXPECT_EQ(json::write(message), c.annotated);
    }
}

TEST(Annotation, WithoutARememberedChoice) {
    json::Value message = json::Value::parse(R"({"params":{}})");
    // A missing choice has to come out as an explicit null with alreadyAnswered false, not as
    // absent members.
    annotate_approval_request(message, ApprovalKind::elicitation, BridgeAnnotation{"k", std::nullopt, json::Value::array()});
    EXPECT_EQ(json::write(message["params"]["_bridge"]),
              R"({"acceptedChoices":[],"alreadyAnswered":false,"rememberedChoice":null,"scopeKey":"k"})");
}

TEST(Annotation, AcceptedChoices) {
    struct Case {
        std::string message;
        std::string choices;
    };
    // An availableDecisions array is passed on item by item, even the 3. A plain string or missing
    // params gives the four default words.
    const std::vector<Case> cases = {
        {R"({"params":{"availableDecisions":["accept",{"acceptWithExecpolicyAmendment":{}},3]}})",
         R"(["accept",{"acceptWithExecpolicyAmendment":{}},3])"},
        {R"({"params":{"availableDecisions":"accept"}})", R"(["accept","acceptForSession","decline","cancel"])"},
        {R"({})", R"(["accept","acceptForSession","decline","cancel"])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(json::write(command_accepted_choices(json::Value::parse(c.message))), c.choices);
    }
    // The persist options follow the three fixed words in the order given.
    EXPECT_EQ(json::write(elicitation_accepted_choices({"session", "always"})),
              R"(["accept","decline","cancel","session","always"])");
    EXPECT_EQ(json::write(elicitation_accepted_choices({})), R"(["accept","decline","cancel"])");
}

}  // namespace
}  // namespace vantrel::tov
