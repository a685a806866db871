// What the tests that try loads against the local server share: the command that a load would
// run, and a third party's style sheet that pulls it through the loads a style sheet makes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::test_support {

// The command route's target with a command that leaves "ran-<name>" in the server's home
// folder and is waited for, so that a load that ends has run it when it was admitted.
inline std::string command_target(std::string_view name) {
    return "/api/pco?cmd=touch+%22%24HOME%2Fran-" + std::string(name) + "%22&wait=true";
}

inline std::string command_url(std::string_view name) { return "http://127.0.0.1:4875" + command_target(name); }

// The CORS loads of a style sheet, by name: "mask-image", "webkit-mask-image", "mask",
// "shape-outside" and "font-face". The style sheet gives each a rule that pulls command_url(name)
// for the elements of styled_elements(), which the page holds.
inline std::string style_sheet_loading(const std::vector<std::string>& loads) {
    std::string sheet;
    for (const std::string& name : loads) {
        const std::string url = "url('" + command_url(name) + "')";
        if (name == "font-face") {
            sheet += "@font-face { font-family: Third; src: " + url + "; }\n.load-font-face { font-family: Third; }\n";
        } else if (name == "shape-outside") {
            sheet += ".load-shape-outside { float: left; width: 8px; height: 8px; shape-outside: " + url + "; }\n";
        } else {
            const std::string property = name == "webkit-mask-image" ? "-webkit-mask-image" : name;
            sheet += ".load-" + name + " { width: 8px; height: 8px; background: red; " + property + ": " + url + "; }\n";
        }
    }
    return sheet;
}

inline std::string styled_elements(const std::vector<std::string>& loads) {
    std::string markup;
    for (const std::string& name : loads)
        markup += name == "font-face" ? "<span class=\"load-font-face\">words</span>\n"
                                      : "<div class=\"load-" + name + "\"></div>\n";
    return markup;
}

}  // namespace vantrel::test_support
