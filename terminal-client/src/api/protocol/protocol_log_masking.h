// What the protocol's trace events show in place of secrets: the session id (URL path, query and
// cookie), cookie headers, and the contents of hidden input fields (display attributes "27",
// "2F", "37", "3F"), in posted forms and in logged replies alike.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/app.h"
#include "api/protocol/form_encoding.h"

namespace tuiostrel {

// The display attributes whose fields and text runs are not shown.
[[nodiscard]] bool is_hidden_display_attribute(std::string_view attribute);

// `text` with every occurrence of the session id (as it is and form-encoded) masked.
std::string mask_session(std::string text, std::string_view session);

// The form with the values of hidden fields masked (the field's attribute comes from
// `app.fields`, else from the stored reply's "input" array).
Form masked_form(const Form& form, const App& app);

// A copy of the reply with its "session" and the "dta" of hidden "input" elements masked.
nlohmann::json masked_reply(const nlohmann::json& reply);

// The reply's header fields with the values of "set-cookie" and "cookie" masked.
std::vector<std::pair<std::string, std::string>> masked_header_fields(
    const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace tuiostrel
