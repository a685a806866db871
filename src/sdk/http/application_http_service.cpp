/*
 * Builds the two clients from one set of options, so limits, redirects, user agent and the refused
 * port stay the same for both. A change in shared_options reaches both clients; one in
 * probe_options reaches only the probe client.
 */
#include "sdk/http/application_http_service.h"

#include <string>
#include <utility>

#include "base/program_version.h"
#include "net/loopback_port_guard.h"
#include "sdk/http/http_texts.h"

namespace vantrel::sdk::http {

namespace {

net::ClientOptions shared_options(net::EnvironmentLookup environment) {
    return net::ClientOptions{
        .max_body_bytes = max_body_bytes,
        .max_redirects = 10,
        .decode_content = false,
        .user_agent = "Vantrel/" + std::string(kProgramVersion),
        .refused_loopback_port = net::local_server_port,
        .environment = std::move(environment),
    };
}

net::ClientOptions probe_options(net::EnvironmentLookup environment) {
    auto options = shared_options(std::move(environment));
    options.verify_tls = false;
    options.send_url_credentials = false;
    return options;
}

}  // namespace

// Each call gets its own copy of the lookup. Moving it into the first would leave the second with
// a moved-from one.
ApplicationHttpService::ApplicationHttpService(net::EnvironmentLookup environment)
    : request_client_(shared_options(environment)), probe_client_(probe_options(environment)) {}

}  // namespace vantrel::sdk::http
