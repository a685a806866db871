/*
 * Makes copies of URLs, forms, replies and header lists in which secrets are replaced by a fixed
 * mask, so that the data being sent or stored stays as it is. Whether a field is secret depends on
 * its display attribute: a reply element carries its own, while a form entry has only an id, which
 * is looked up in the App. The same attribute test serves both.
 */
#include "api/protocol/protocol_log_masking.h"

#include "api/protocol/protocol_texts.h"
#include "base/text/percent_encoding.h"

namespace tuiostrel {

namespace {

namespace text = protocol_text;

// The search resumes behind the inserted text, so a replacement containing `what` is not matched
// again. An empty `what` would match everywhere and keep the loop from ending.
void replace_all(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The attribute of the field with this id: the last one in the field list, else the first
// "input" element of the reply with that id.
std::string attribute_of(const App& app, std::string_view id) {
    // Searched from the back because the later of two fields with the same id is the one whose
    // text is posted.
    for (auto it = app.fields.rbegin(); it != app.fields.rend(); ++it)
        if (it->id == id) return it->attribute;
    // Needed when a request is repeated: applying a "-1" reply has cleared the field list, so the
    // attribute may exist only in the stored reply.
    if (app.reply.is_object()) {
        auto input = app.reply.find("input");
        if (input != app.reply.end() && input->is_array()) {
            for (const auto& element : *input) {
                if (!element.is_object()) continue;
                auto element_id = element.find("id");
                if (element_id == element.end() || !element_id->is_string() || *element_id != id) continue;
                auto atr = element.find("atr");
                return atr != element.end() && atr->is_string() ? atr->get<std::string>() : std::string();
            }
        }
    }
    return {};
}

}  // namespace

bool is_hidden_display_attribute(std::string_view attribute) {
    return attribute == "27" || attribute == "2F" || attribute == "37" || attribute == "3F";
}

std::string mask_session(std::string text, std::string_view session) {
    if (session.empty()) return text;
    replace_all(text, session, text::kMasked);
    std::string encoded = vantrel::text::form_urlencode(session);
    // An id such as "a/b" reads "a%2Fb" in the query, which the first pass does not find.
    if (encoded != session) replace_all(text, encoded, text::kMasked);
    return text;
}

Form masked_form(const Form& form, const App& app) {
    Form out = form;
    for (auto& [key, value] : out) {
        if (!key.starts_with(text::kFieldPrefix)) continue;
        // The key "ses2.win.5" gives the id "5".
        if (is_hidden_display_attribute(attribute_of(app, std::string_view(key).substr(text::kFieldPrefix.size()))))
            value = std::string(text::kMasked);
    }
    return out;
}

nlohmann::json masked_reply(const nlohmann::json& reply) {
    nlohmann::json out = reply;
    if (!out.is_object()) return out;
    if (auto session = out.find("session"); session != out.end()) *session = std::string(text::kMasked);
    if (auto input = out.find("input"); input != out.end() && input->is_array()) {
        for (auto& element : *input) {
            if (!element.is_object()) continue;
            auto atr = element.find("atr");
            if (atr == element.end() || !atr->is_string() || !is_hidden_display_attribute(atr->get<std::string>())) continue;
            if (auto dta = element.find("dta"); dta != element.end()) *dta = std::string(text::kMasked);
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> masked_header_fields(
    const std::vector<std::pair<std::string, std::string>>& fields) {
    auto out = fields;
    for (auto& [name, value] : out)
        if (name == "set-cookie" || name == "cookie") value = std::string(text::kMasked);
    return out;
}

}  // namespace tuiostrel
