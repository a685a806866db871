// The two HTTP clients every application shares, made once at start-up and kept for the run.
//
// Both send "user-agent: Vantrel/<version>" and "accept: */*" unless the request names its own,
// follow at most 10 redirects in a row over http and https only, take proxies from the
// environment, decode no content coding (bodies come as the server sent them) and hold at most
// max_body_bytes of a body. Neither connects to the local server's port on a loopback address.
// The request client verifies server certificates and sends a user
// name and password found in a URL as Basic authentication. The probe client accepts any
// certificate, so it never sends credentials, on any hop of a redirect chain.
#pragma once

#include "net/http_client.h"
#include "net/proxy_environment.h"

namespace vantrel::sdk::http {

class ApplicationHttpService {
public:
    explicit ApplicationHttpService(net::EnvironmentLookup environment = net::process_environment);

    [[nodiscard]] const net::HttpClient& request_client() const { return request_client_; }
    [[nodiscard]] const net::HttpClient& probe_client() const { return probe_client_; }

private:
    net::HttpClient request_client_;
    net::HttpClient probe_client_;
};

}  // namespace vantrel::sdk::http
