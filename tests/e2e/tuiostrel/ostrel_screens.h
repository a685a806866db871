// Screens of the fake Ostrel server for the end-to-end runs of tuiostrel.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tuiostrel::e2e {

// An 80x24 sign-on screen: a bold white title, a green label and a red alert line, a user field
// (USR, 8 wide, underlined) with the focus, a hidden password field (PWD), the legend "F3=Exit"
// and the message "Welcome".
inline nlohmann::json sign_on_screen() {
    return nlohmann::json::parse(R"({
      "width": 80, "height": 24, "errLin": 24, "focus": 1, "csrLin": 1, "csrCol": 1,
      "output": [{"dta": "SIGN ON", "atr": "22", "col": 30, "lin": 1},
                 {"dta": "User", "atr": "20", "col": 2, "lin": 3},
                 {"dta": "Alert", "atr": "28", "col": 2, "lin": 5}],
      "input": [{"id": "USR", "dta": "", "ffw": "0000", "atr": "24", "col": 10, "lin": 3, "len": 8},
                {"id": "PWD", "dta": "", "ffw": "0000", "atr": "27", "col": 10, "lin": 4, "len": 4}],
      "keys": [{"id": "F3", "text": "Exit", "col": 2, "lin": 22, "len": 7}],
      "settings": {"showOptionSeparator": "="},
      "message": [{"text": "Welcome"}]})");
}

// A screen with a three-character field A (server text "old", upper-casing) and a two-character
// auto-enter field B; the cursor starts on A.
inline nlohmann::json entry_screen() {
    return nlohmann::json::parse(R"({
      "width": 80, "height": 24, "errLin": 24, "focus": 1,
      "output": [{"dta": "ENTRY", "atr": "22", "col": 30, "lin": 1}],
      "input": [{"id": "A", "dta": "old", "ffw": "0020", "atr": "24", "col": 10, "lin": 3, "len": 3},
                {"id": "B", "dta": "", "ffw": "0080", "atr": "24", "col": 10, "lin": 5, "len": 2}]})");
}

// A screen that says only `title`, for telling screens apart.
inline nlohmann::json titled_screen(const std::string& title) {
    nlohmann::json screen = {{"width", 80}, {"height", 24}, {"errLin", 24}};
    screen["output"] = nlohmann::json::array({{{"dta", title}, {"atr", "22"}, {"col", 30}, {"lin", 1}}});
    return screen;
}

// The fake's script: the session "S-1" and these replies in order (the last one repeats). A reply
// may be a screen or a whole entry of the fake's script ("reply", "raw" or "hold").
inline nlohmann::json script_of(const std::vector<nlohmann::json>& replies) {
    nlohmann::json screens = nlohmann::json::array();
    for (const auto& reply : replies) {
        if (reply.contains("reply") || reply.contains("raw") || reply.contains("hold")) {
            screens.push_back(reply);
        } else {
            screens.push_back({{"reply", reply}});
        }
    }
    return {{"session", "S-1"}, {"screens", screens}};
}

}  // namespace tuiostrel::e2e
