// The log categories of the start-up exchange: its reads, and the login (the login selection,
// the browser logins and the login the start-up exchange settles all log under it).
#pragma once

#include "base/log/log.h"

namespace vantrel::tov {

inline constexpr log::Category kBootstrapLog{"vantrel::tov::agent::bootstrap"};
inline constexpr log::Category kLoginLog{"vantrel::tov::agent::login"};

}  // namespace vantrel::tov
