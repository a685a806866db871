/*
 * Hands a copy of the received scopes to the shell's URL matcher and turns a refusal into an error
 * that carries the URL.
 */
#include "lib/capabilities/open_url_scope.h"

#include <vector>

#include <fmt/format.h>

#include "shell/access/url_scope.h"

namespace vantrel::capabilities {

ErrorOr<void> check_open_url(std::string_view url, std::span<const shell::CommandScope> scopes) {
    const std::vector<shell::CommandScope> admitted(scopes.begin(), scopes.end());
    if (!shell::url_admitted(url, admitted)) return make_error(fmt::format("Not allowed to open url {}", url));
    return {};
}

}  // namespace vantrel::capabilities
