// Log categories of the tov-subsystem program shell.
#pragma once

#include "base/log/log.h"

namespace vantrel::tov {

inline constexpr log::Category kShellLog{"tov_subsystem"};
inline constexpr log::Category kControlLog{"tov_subsystem::control"};

}  // namespace vantrel::tov
