// What the end-to-end tests of vantrel-client share: the program started on the test's desktop
// (through vantrel's test harness), the remote application server, and the host names that the
// test's hosts file resolves to 127.0.0.1 (see with-test-hosts).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/vantrel/vantrel_run.h"
#include "fakes/fake_remote_server_process.h"

namespace vantrel::e2e {

// The origin that the client shows, and one that nobody registers.
inline constexpr const char* kAppHost = "app.example.test";
inline constexpr const char* kOtherHost = "other.example.test";

// The windows' titles before the set-up step names the main window (both carry it at first).
inline constexpr std::string_view kClientWindowTitle = "Vantrel Client";

std::string client_path();

// True when both test host names resolve (the test runs with its own hosts file).
bool test_hosts_resolve();

// vantrel-client with these arguments, on the test's folders.
std::unique_ptr<VantrelProcess> start_client(const UserFolders& folders, std::vector<std::string> args, Env env = {});

// "http://<host>:<port>" of the fake server.
std::string origin_of(const test_support::FakeRemoteServer& server, const std::string& host);

// The first request whose target starts with `prefix` and whose Host is `host`, once it has come
// within the limit.
std::optional<nlohmann::json> wait_for_request(const test_support::FakeRemoteServer& server, const std::string& prefix,
                                               const std::string& host);

// The query field `name` of a request target ("/report/x?outcome=status%20200"), decoded.
std::string query_field(const std::string& target, const std::string& name);

}  // namespace vantrel::e2e
