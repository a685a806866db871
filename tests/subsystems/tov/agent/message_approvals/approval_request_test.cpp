// Which messages of the agent program count as approval requests.
#include "subsystems/tov/agent/message_approvals/approval_request.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::tov {
namespace {

// Parses one message per case, hands it to recognize_approval_request and compares the kind and id
// that come back, or checks that nothing does. The accepted cases show that params play no part,
// since they may be missing or a plain 5. The refused ones vary the id, the method and the outer
// shape one at a time.
TEST(ApprovalRequest, CountsOnlyApprovalMethodsWithASigned64BitIntegerId) {
    struct Case {
        std::string message;
        std::optional<ApprovalKind> kind;
        std::int64_t id = 0;
    };
    // 9223372036854775807 is the largest signed 64-bit value and still counts, while one more
    // gives no request. 4.0 and "4" are refused because the id has to be written as a JSON
    // integer.
    const std::vector<Case> cases = {
        {R"({"id":4,"method":"item/commandExecution/requestApproval"})", ApprovalKind::command, 4},
        {R"({"id":0,"method":"mcpServer/elicitation/request","params":5})", ApprovalKind::elicitation, 0},
        {R"({"id":-7,"method":"mcpServer/elicitation/request"})", ApprovalKind::elicitation, -7},
        {R"({"id":9223372036854775807,"method":"item/commandExecution/requestApproval"})", ApprovalKind::command,
         9223372036854775807},
        {R"({"id":-9223372036854775808,"method":"item/commandExecution/requestApproval"})", ApprovalKind::command,
         std::numeric_limits<std::int64_t>::min()},
        {R"({"id":9223372036854775808,"method":"item/commandExecution/requestApproval"})", std::nullopt},
        {R"({"id":4.0,"method":"item/commandExecution/requestApproval"})", std::nullopt},
        {R"({"id":"4","method":"item/commandExecution/requestApproval"})", std::nullopt},
        {R"({"id":null,"method":"item/commandExecution/requestApproval"})", std::nullopt},
        {R"({"method":"item/commandExecution/requestApproval"})", std::nullopt},
        {R"({"id":4,"method":"item/fileChange/requestApproval"})", std::nullopt},
        {R"({"id":4,"method":["item/commandExecution/requestApproval"]})", std::nullopt},
        {R"([{"id":4,"method":"item/commandExecution/requestApproval"}])", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto request = recognize_approval_request(json::Value::parse(c.message));
        // Ends the test on a mismatch, so the lines below can read both optionals once the
        // continue has passed over the refused cases.
        ASSERT_EQ(request.has_value(), c.kind.has_value());
        if (!request) continue;
        EXPECT_EQ(request->kind, *c.kind);
        EXPECT_EQ(request->id, c.id);
    }
}

}  // namespace
}  // namespace vantrel::tov
