// Starting vantrel when the user logs in. The settings store calls these when "autostart"
// changes, when it takes over a legacy edition's settings, and at every start.
#pragma once

#include "base/error.h"

namespace vantrel::login_items {

class LoginItems {
public:
    virtual ~LoginItems() = default;
    // Makes (enabled) or deletes the program's own login item. Never looks first: enabling
    // always writes the item, disabling always deletes it (an absent item is no error).
    virtual ErrorOr<void> configure_login_item(bool enabled) = 0;
    // Deletes the login items of the two legacy editions, first "vantrel_environment_mananger",
    // then "mirandel_environment_mananger"; the first failure ends the operation.
    virtual ErrorOr<void> disable_legacy_login_items() = 0;
};

}  // namespace vantrel::login_items
