// The checks of an application's list of tray items, in list order; the first failure is the
// answer.
#pragma once

#include <span>

#include "base/error.h"
#include "sdk/tray/tray_items.h"

namespace vantrel::sdk::tray {

// At most 256 items; each id of 1 to 128 bytes without control characters (U+0000 to U+001F,
// U+007F to U+009F) and unlike every id before it (byte for byte); each label of 1 to 128 bytes
// once Unicode white space is trimmed from both ends.
ErrorOr<void> check_tray_items(std::span<const ApplicationTrayItem> items);

}  // namespace vantrel::sdk::tray
