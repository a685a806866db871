// Link clicks handed to the URL opener: the script that the shell puts into the top frame of
// every page, its own and remote ones alike. A primary-button click that no handler prevented,
// without Meta or Alt, on a link (the first "A" element on the click's composed path) that opens
// in a new window ("_blank", Ctrl or Shift) with an http, https, mailto or tel address is taken
// from the page and the address posted on the link handler. The page holds no page-call key:
// the shell checks the caller's window and page like any other call of "opener|open_url".
#pragma once

#include <string_view>

namespace vantrel::shell {

// The name of the script message handler that carries link clicks.
inline constexpr std::string_view link_handler_name = "vantrelLinks";

std::string_view link_click_script();

}  // namespace vantrel::shell
