/*
 * Starts the client under test and reads back what the fake remote server recorded about it. A
 * test usually builds an address with origin_of, passes it to start_client, waits for the
 * resulting request and takes single values out of its target with query_field. Nothing is kept
 * between calls; the request list lives in the server.
 */
#include "e2e/vantrel-client/client_run.h"

#include <netdb.h>

#include "base/text/percent_encoding.h"

namespace vantrel::e2e {

std::string client_path() { return VANTREL_CLIENT_PROGRAM; }

bool test_hosts_resolve() {
    for (const char* host : {kAppHost, kOtherHost}) {
        addrinfo hints{};
        // Only IPv4 answers count.
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        // A failed lookup hands back no list, so there is nothing to free on this path.
        if (::getaddrinfo(host, nullptr, &hints, &found) != 0) return false;
        ::freeaddrinfo(found);
    }
    return true;
}

std::unique_ptr<VantrelProcess> start_client(const UserFolders& folders, std::vector<std::string> args, Env env) {
    return VantrelProcess::start(folders, {.args = std::move(args), .env = std::move(env), .program = client_path()});
}

std::string origin_of(const test_support::FakeRemoteServer& server, const std::string& host) {
    return "http://" + host + ":" + std::to_string(server.port());
}

std::optional<nlohmann::json> wait_for_request(const test_support::FakeRemoteServer& server, const std::string& prefix,
                                               const std::string& host) {
    // The recorded Host includes the port, as in "app.example.test:8080", so the bare name would
    // not match.
    const std::string wanted_host = host + ":" + std::to_string(server.port());
    std::optional<nlohmann::json> found;
    // The result of the poll is not needed: when the limit passes, found is still empty and the
    // caller gets nullopt.
    poll_until(kEventLimit, [&] {
        for (const auto& request : server.requests()) {
            if (request["target"].get<std::string>().starts_with(prefix) && request["host"] == wanted_host) {
                found = request;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::string query_field(const std::string& target, const std::string& name) {
    const auto query = target.find('?');
    if (query == std::string::npos) return {};
    // With a repeated name the first pair wins. A missing field and an empty one both give an
    // empty string.
    for (auto& [key, value] : text::decode_form_pairs(std::string_view(target).substr(query + 1)))
        if (key == name) return value;
    return {};
}

}  // namespace vantrel::e2e
