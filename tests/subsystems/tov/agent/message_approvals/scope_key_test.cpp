// Scope keys: which approval requests count as the same question.
#include "subsystems/tov/agent/message_approvals/scope_key.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::tov {
namespace {

// Computes scope keys from params text through approval_scope_key and compares them with the
// expected strings. One table covers commands, whose key is built from chosen members or from a
// network context; the other covers elicitations, keyed by server and tool or by their whole
// params. The last test compares keys with each other to show that ids do not separate requests
// while content does.
std::string key_of(ApprovalKind kind, const std::string& params) {
    json::Value message{{"id", 1}};
    // Empty text leaves the member out entirely, which is a case of its own beside params of the
    // wrong type.
    if (!params.empty()) message["params"] = json::Value::parse(params);
    return approval_scope_key(kind, message);
}

TEST(ScopeKey, OfCommandApprovals) {
    struct Case {
        const char* name;
        std::string params;  // empty: no params at all
        std::string key;
    };
    // Without a networkApprovalContext the key takes command, cwd and reason, with null for a
    // missing one, so turnId and itemId have no effect. The mere presence of the context, even as
    // null, switches to the network form and drops the command. Its port must be a JSON integer:
    // 443.0 and "443" become unknown-port, yet -1 is taken as it is.
    const std::vector<Case> cases = {
        {"command, folder and no reason", R"({"command":"ls","cwd":"/tmp","turnId":"t","itemId":"i"})",
         R"(command_execution:{"command":"ls","cwd":"/tmp","reason":null})"},
        {"no params", "", R"(command_execution:{"command":null,"cwd":null,"reason":null})"},
        {"params not an object", "[1]", R"(command_execution:{"command":null,"cwd":null,"reason":null})"},
        {"members of any type, ids dropped inside them",
         R"({"command":["sh","-c",{"threadId":"x","b":1,"a":2}],"reason":5})",
         R"(command_execution:{"command":["sh","-c",{"a":2,"b":1}],"cwd":null,"reason":5})"},
        {"network", R"({"command":"curl","networkApprovalContext":{"host":"example.org","protocol":"https","port":443}})",
         "command_execution:network:example.org:https:443"},
        {"network, null context", R"({"command":"curl","networkApprovalContext":null})",
         "command_execution:network:unknown-host:unknown-protocol:unknown-port"},
        {"network, port 443.0", R"({"networkApprovalContext":{"host":"h","protocol":"p","port":443.0}})",
         "command_execution:network:h:p:unknown-port"},
        {"network, port as text", R"({"networkApprovalContext":{"host":"h","protocol":"p","port":"443"}})",
         "command_execution:network:h:p:unknown-port"},
        {"network, negative port", R"({"networkApprovalContext":{"host":"h","protocol":"p","port":-1}})",
         "command_execution:network:h:p:-1"},
        {"network, mistyped host and protocol", R"({"networkApprovalContext":{"host":1,"protocol":null,"port":80}})",
         "command_execution:network:unknown-host:unknown-protocol:80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(key_of(ApprovalKind::command, c.params), c.key);
    }
}

TEST(ScopeKey, OfElicitations) {
    struct Case {
        const char* name;
        std::string params;
        std::string key;
    };
    // A tool's name is looked for as toolName, then name, both in tool_params, then as tool_name
    // in _meta. A value that is not text is passed over, so toolName 1 gives way to "b". Any other
    // kind uses the params themselves, compact, sorted and without the four id members.
    const std::vector<Case> cases = {
        {"tool call, toolName first",
         R"({"serverName":"files","_meta":{"codex_approval_kind":"mcp_tool_call","tool_name":"c",)"
         R"("tool_params":{"toolName":"a","name":"b"}}})",
         "mcp_tool_call:files:a"},
        {"tool call, then name",
         R"({"serverName":"files","_meta":{"codex_approval_kind":"mcp_tool_call","tool_name":"c",)"
         R"("tool_params":{"toolName":1,"name":"b"}}})",
         "mcp_tool_call:files:b"},
        {"tool call, then the tool name of _meta",
         R"({"serverName":"files","_meta":{"codex_approval_kind":"mcp_tool_call","tool_name":"c","tool_params":{}}})",
         "mcp_tool_call:files:c"},
        {"tool call without any name", R"({"_meta":{"codex_approval_kind":"mcp_tool_call","tool_name":7}})",
         "mcp_tool_call:unknown-server:unknown-tool"},
        {"another kind", R"({"serverName":"s","message":"Pick","_meta":{"codex_approval_kind":"other"}})",
         R"(mcp:mcpServer/elicitation/request:{"_meta":{"codex_approval_kind":"other"},"message":"Pick","serverName":"s"})"},
        {"ids dropped at every depth",
         R"({"threadId":"a","turnId":"b","requestId":1,"elicitationId":2,"x":[{"turnId":"c","y":{"requestId":3,"z":true}}]})",
         R"(mcp:mcpServer/elicitation/request:{"x":[{"y":{"z":true}}]})"},
        {"no params", "", "mcp:mcpServer/elicitation/request:null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(key_of(ApprovalKind::elicitation, c.params), c.key);
    }
}

// Both texts come down to {"form":{"fields":[{"name":"a"}]},"serverName":"s"}. The ids sit at
// different depths and in different places, and the second has an elicitationId the first lacks.
TEST(ScopeKey, ElicitationsThatDifferOnlyInIdsShareTheirKey) {
    const std::string first =
        R"({"serverName":"s","threadId":"t1","form":{"turnId":"u1","fields":[{"requestId":1,"name":"a"}]}})";
    const std::string second =
        R"({"elicitationId":"e","serverName":"s","threadId":"t2","form":{"fields":[{"requestId":2,"name":"a"}]}})";
    EXPECT_EQ(key_of(ApprovalKind::elicitation, first), key_of(ApprovalKind::elicitation, second));
    // Guards the other direction: a key that dropped too much would also pass the check above.
    // Here the field name "b" has to make a difference.
    EXPECT_NE(key_of(ApprovalKind::elicitation, first),
              key_of(ApprovalKind::elicitation, R"({"serverName":"s","form":{"fields":[{"name":"b"}]}})"));
}

}  // namespace
}  // namespace vantrel::tov
