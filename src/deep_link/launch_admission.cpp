#include "deep_link/launch_admission.h"

#include <boost/url/parse.hpp>
#include <fmt/format.h>

#include "base/text/utf8.h"

namespace vantrel::deep_link {

namespace {

bool is_web_server_url(std::string_view server) {
    const auto url = boost::urls::parse_uri(server);
    if (!url) return false;
    const std::string scheme = text::lower_ascii(url->scheme());
    return (scheme == "http" || scheme == "https") && url->has_authority() && !url->encoded_host().empty();
}

}  // namespace

ErrorOr<void> check_client_launch(const PlatformClientLaunch& launch) {
    for (const std::string* value : {&launch.server, &launch.title})
        if (value->starts_with('-'))
            return make_error(fmt::format("refusing a client argument that starts with '-': {}", *value));
    if (!is_web_server_url(launch.server))
        return make_error(fmt::format("refusing a client server that is not an http or https URL: {}", launch.server));
    return {};
}

}  // namespace vantrel::deep_link
