// The record of agent sessions: the request context of one "/agent" connection, the folder
// layout of a session's workspace and the rule that names its folder, the process-wide table
// that links a client page to its session folder, the approval records and what one running
// session holds.
//
// A session folder belongs to an origin, not to a connection: every session opened from the
// same origin uses, and keeps, the same folder <data home>/Vantrel/ai/<slug>.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/value.h"
#include "subsystems/tov/agent/app_server_process.h"
#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/agent/session/connection.h"
#include "subsystems/tov/connection/connection_tables.h"
#include "subsystems/tov/connection/socket.h"

namespace vantrel::tov {

struct AgentRegistry;

struct AgentRequestContext {
    // scheme "://" host of the upgrade request's Origin header
    std::optional<std::string> server_url;
    // the normalised session cookie ("sys_sesid=<value>")
    std::optional<std::string> cookie;
    // the id of the client page's "/ws" connection
    std::optional<std::string> client_uuid;
    // the id of this "/agent" connection
    std::optional<std::string> agent_uuid;
};

// <data home>/Vantrel: the folder below which the programs keep the session folders and the
// downloaded stream files. Worked out anew on every call.
std::filesystem::path vantrel_data_folder();
// <data home>/Vantrel/ai
std::filesystem::path agent_session_root();
// <session folder>/.codex/artifacts
std::filesystem::path session_artifacts_folder(const std::filesystem::path& session_folder);

// The folder name of a session: the host part of `server_url` (after the first "://", before
// the first "/"), every character other than an ASCII letter, digit, "_" or "-" replaced by one
// "_", leading and trailing "_" removed; "default" when there is no URL or nothing remains.
std::string derive_session_slug(const std::optional<std::string>& server_url);

// The folder layout of one session.
struct AgentSessionWorkspace {
    std::filesystem::path session_folder;  // <root>/<slug>: the agent program's working folder
    std::filesystem::path agent_home;      // <session>/.codex, the agent's CODEX_HOME
    std::filesystem::path config_file;     // <session>/.codex/config.toml
    std::filesystem::path history_folder;  // <session>/.codex/history
    std::filesystem::path artifacts_folder;  // <session>/.codex/artifacts

    static AgentSessionWorkspace in(const std::filesystem::path& session_folder);
    // The workspace of a page's origin below agent_session_root().
    static AgentSessionWorkspace for_server_url(const std::optional<std::string>& server_url);
};

// Which session folder each client page's session works in. Every operation holds the mutex
// for itself only.
class AgentSessionDirs {
public:
    // Enters (or overwrites) the folder of a client page.
    void set(const std::string& client_uuid, std::filesystem::path session_folder);
    // A client page whose session works in `session_folder` (paths compared component by
    // component); any one of them when several pages share the folder.
    std::optional<std::string> client_of(const std::filesystem::path& session_folder) const;
    // Drops the entry of a client page; a missing entry is no error.
    void remove(const std::string& client_uuid);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::filesystem::path> folders_;
};

// An approval request shown to the client page, or waiting behind the one that is shown.
struct CommandApprovalRecord {
    std::string scope_key;
    std::int64_t request_id = 0;
    json::Value message;  // the annotated message
};
struct ElicitationRecord {
    std::string mode;
    std::string scope_key;
    std::vector<std::string> persist_options;
    std::int64_t request_id = 0;
    json::Value message;  // the annotated message
};
using ApprovalRecord = std::variant<CommandApprovalRecord, ElicitationRecord>;

// Answers remembered for the rest of a session, in memory only.
struct StoredElicitationAnswer {
    std::string scope_key;
    std::string mode;
    std::string choice;  // the chosen persist option
};
struct StoredCommandDecision {
    std::string scope_key;
    json::Value decision;
};
struct StoredAnswers {
    std::vector<StoredElicitationAnswer> elicitations;
    std::vector<StoredCommandDecision> commands;
};

struct PendingElicitation {
    std::string mode;
    std::string scope_key;
    std::vector<std::string> persist_options;
    std::int64_t request_id = 0;
};
struct PendingCommandApproval {
    std::string scope_key;
    std::int64_t request_id = 0;
};

// The first id the running session gives its own requests to the agent program: the start-up
// exchange uses the fixed ids 1 to 5, so the session's own begin at 6 and never answer for one
// of them.
inline constexpr std::uint64_t kFirstSessionRequestId = 6;

// What one running session holds. It belongs to the task of its "/agent" connection and is
// used by no other task.
struct AgentSession {
    // The page's side: the "/agent" socket with the server's shutdown signal. Every frame to and
    // from the page goes through it.
    std::unique_ptr<SessionConnection> connection;
    AgentRequestContext context;
    AgentAppState paths;
    // What the server's sessions share; it outlives the session.
    AgentRegistry* registry = nullptr;
    // Set once the workspace is ready.
    std::filesystem::path session_folder;
    std::filesystem::path history_folder;
    // The key the login selection returned.
    std::optional<std::string> api_key;
    // The agent program, once spawned.
    std::optional<AppServerProcess> process;
    std::atomic<std::uint64_t> next_request_id{kFirstSessionRequestId};
    std::optional<std::string> current_turn_id;
    // At most one of the two is set at any time.
    std::optional<PendingElicitation> pending_elicitation;
    std::optional<PendingCommandApproval> pending_command_approval;
    std::deque<ApprovalRecord> approval_queue;
    StoredAnswers stored_answers;
    // The thread the start-up exchange created.
    std::string thread_id;

    // The id of the next request to the agent program.
    std::uint64_t take_request_id() { return next_request_id.fetch_add(1); }
};

}  // namespace vantrel::tov
