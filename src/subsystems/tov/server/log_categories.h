// Log categories of the server side of tov-subsystem.
#pragma once

#include "base/log/log.h"

namespace vantrel::tov {

inline constexpr log::Category kServerLog{"vantrel::tov::server"};
inline constexpr log::Category kSocketLog{"vantrel::tov::server::ws"};
inline constexpr log::Category kHttpLog{"vantrel::tov::server::http"};
// The request-logging layer around the router.
inline constexpr log::Category kRequestLog{"http_request"};

}  // namespace vantrel::tov
