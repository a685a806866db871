// The log categories of the start-up exchange: its reads, and the login it settles.
#pragma once

#include "base/log/log.h"

namespace vantrel::tov {

inline constexpr log::Category kBootstrapLog{"vantrel::tov::agent::bootstrap"};
inline constexpr log::Category kBootstrapLoginLog{"vantrel::tov::agent::login"};

}  // namespace vantrel::tov
