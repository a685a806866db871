// Log categories of the server side of tov-subsystem.
#pragma once

#include "base/log/log.h"
#include "subsystems/tov/connection/log_category.h"

namespace vantrel::tov {

inline constexpr log::Category kServerLog{"vantrel::tov::server"};
inline constexpr log::Category kHttpLog{"vantrel::tov::server::http"};
// The request-logging layer around the router.
inline constexpr log::Category kRequestLog{"http_request"};

}  // namespace vantrel::tov
