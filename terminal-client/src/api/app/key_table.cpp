/*
 * Turns one key press into a direct change of the App or a message on the App's own queue.
 * Character keys are sorted out first, all others by the switch. Whatever needs a request is only
 * posted, so handle_key returns before the loop acts on it. Reading the clipboard is left to the
 * caller through the return value.
 */
#include "api/app/key_table.h"

#include "component/cursor_moves.h"
#include "component/field_editing.h"
#include "component/field_navigation.h"

namespace tuiostrel {

namespace {

// Other modifiers may be held as well, so Ctrl+Alt+q counts; the character must match exactly, so
// a capital Q does not.
bool control_char(const AppKeyEvent& key, char32_t ch) {
    return key.code.kind == AppKeyCodeKind::Char && key.code.ch == ch && key.modifiers.contains(CONTROL);
}

// The result of the send is dropped: when the queue takes no more messages, the key has no effect.
void post(App& app, AppMessage message) { (void)app.sender.send(std::move(message)); }

void post_fetch(App& app, const AppKeyEvent& key) { post(app, message::Fetch{key}); }

void post_move(App& app, std::int16_t dx, std::int16_t dy, const AppKeyEvent& key) {
    post(app, message::MoveCursor{dx, dy, key});
}

}  // namespace

KeyFollowUp handle_key(App& app, const AppKeyEvent& key) {
    if (key.code.kind == AppKeyCodeKind::Char) {
        if (control_char(key, U'q')) {
            post(app, message::Quit{});
        } else if (control_char(key, U'a')) {
            (void)select_all(app);  // a screen without a size has nothing to select
        } else if (control_char(key, U'c')) {
            // Only sets a flag; the loop acts on it at a later Render, whose drawing then runs on
            // the blocking pool. Without a selection the key is still used up here and does not
            // reach edit_field.
            if (app.selection_anchor) app.copy_requested = true;
        } else if (control_char(key, U'v')) {
            return KeyFollowUp::read_clipboard;
        } else {
            // Also receives Ctrl combinations without a case above, such as Ctrl+x.
            edit_field(app, key);
        }
        return KeyFollowUp::none;
    }
    switch (key.code.kind) {
        case AppKeyCodeKind::Esc:
            // With a selection, the first Esc only clears both of its ends; a second Esc posts
            // Fetch.
            if (app.selection_anchor) {
                app.selection_anchor.reset();
                app.selection_end.reset();
            } else {
                post_fetch(app, key);
            }
            break;
        case AppKeyCodeKind::PageUp:
        case AppKeyCodeKind::PageDown:
        case AppKeyCodeKind::Enter:
            post_fetch(app, key);
            break;
        case AppKeyCodeKind::F:
            if (key.code.number >= 1 && key.code.number <= 12) {
                post_fetch(app, key);
            } else {
                edit_field(app, key);
            }
            break;
        case AppKeyCodeKind::Left: post_move(app, -1, 0, key); break;
        case AppKeyCodeKind::Right: post_move(app, 1, 0, key); break;
        case AppKeyCodeKind::Up: post_move(app, 0, -1, key); break;
        case AppKeyCodeKind::Down: post_move(app, 0, 1, key); break;
        case AppKeyCodeKind::Tab: next_field(app); break;
        case AppKeyCodeKind::BackTab: previous_field(app); break;
        case AppKeyCodeKind::Insert: app.insert_mode = !app.insert_mode; break;
        case AppKeyCodeKind::Home:
            if (key.modifiers.contains(CONTROL)) {
                app.ruler = !app.ruler;
            } else {
                edit_field(app, key);
            }
            break;
        default:
            edit_field(app, key);
            break;
    }
    return KeyFollowUp::none;
}

}  // namespace tuiostrel
