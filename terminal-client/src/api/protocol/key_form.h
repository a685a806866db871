// The form of a key post: the key's name, the input fields the user changed and the cursor.
#pragma once

#include <functional>
#include <string>

#include "api/app.h"
#include "api/protocol/form_encoding.h"
#include "api/keys/key_event.h"

namespace tuiostrel {

// The display name of a key code (the key vocabulary's key_display_name); handed in so that the
// protocol does not depend on where the names live.
using KeyNamer = std::function<std::string(const AppKeyCode&)>;

// Esc "ATTN", PageUp "ROLLDOWN", PageDown "ROLLUP" (whatever the modifiers), Shift+F1..F12
// "F13".."F24", any other key its display name in upper case.
std::string posted_key_name(const AppKeyEvent& key, const KeyNamer& display_name);

// "ses2.win.<id>" with the field's text, for every field of `app.fields` whose text differs,
// letter case aside, from the "dta" of the first object with the same "id" in the stored
// reply's "input" array. Fields without such an element are not posted; neither are fields
// whose element has a "dta" that is not a string. A later field with the same id wins.
void add_changed_fields(const App& app, Form& form);

// The whole form: for Esc, PageUp and PageDown only the key; otherwise the changed fields and the
// key; always "csrCol" and "csrLin" from the cursor.
Form build_key_form(const App& app, const AppKeyEvent& key, const KeyNamer& display_name);

}  // namespace tuiostrel
