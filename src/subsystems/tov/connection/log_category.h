// The log category of tov-subsystem's socket connections.
#pragma once

#include "base/log/log.h"

namespace vantrel::tov {

inline constexpr log::Category kSocketLog{"vantrel::tov::server::ws"};

}  // namespace vantrel::tov
