// A WebDriver session on the pages of a running vantrel: WebKitWebDriver attached to the
// program's automation server (vantrel started with an inspector port), the windows found
// by the URL of their page, and the page interface called from inside the page.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/http_client.h"
#include "runtime/spawn/child.h"

namespace vantrel::e2e {

// How a call of window.__VANTREL__.core.invoke ended: the reply, or the rejection's text.
struct InvokeResult {
    bool resolved = false;
    nlohmann::json value;  // the reply when resolved, else the rejection as text
};

class WebDriver {
public:
    // Starts WebKitWebDriver against 127.0.0.1:<inspector_port> and opens a session; null
    // when the driver is missing or no session came up within the time limit.
    static std::unique_ptr<WebDriver> attach(int inspector_port, std::string* why_not);
    ~WebDriver();

    // Makes the window whose page URL ends with `page` ("splash.html", "index.html") the
    // current one; false when there is none within the limit.
    bool switch_to_page(std::string_view page);

    // Runs `body` as a script in the page of every window there is now; the page's URL and the
    // value, null where the script failed. The current window is left unspecified.
    std::vector<std::pair<std::string, nlohmann::json>> run_in_every_page(const std::string& body);

    // Runs `body` as an async script (arguments[0] is the callback); the value it passes on.
    std::optional<nlohmann::json> run_async(const std::string& body);
    std::optional<nlohmann::json> run(const std::string& body);

    // window.__VANTREL__.core.invoke(command, args) in the current page.
    std::optional<InvokeResult> invoke(std::string_view command, const nlohmann::json& args = nlohmann::json::object());
    // What the current page gets when it posts the command to the bridge's message handler
    // itself, without the page interface: "no handler", or the answer or refusal as text.
    std::string post_to_bridge(std::string_view command, const nlohmann::json& args = nlohmann::json::object());
    // The text content of the element with this id; empty when there is none.
    std::string text_of(std::string_view id);
    // What the current page gets when it hands `url` to the link handler as a link click does:
    // "no handler", or the answer or refusal as text.
    std::string post_link(std::string_view url);
    // A real pointer click on the element with this id.
    bool click(std::string_view id);
    // A real pointer click on the first element that the CSS selector finds within the limit.
    bool click_selector(std::string_view selector);
    // Types `keys` into the first element that the CSS selector finds within the limit, as the
    // user's keyboard would: the element takes the focus first. WebDriver's key codes stand for
    // the keys without text (kEnterKey).
    bool type_into(std::string_view selector, std::string_view keys);
    static constexpr std::string_view kEnterKey = "\uE007";
    // Makes the frame element that the CSS selector finds (within the limit) the current
    // browsing context; `switch_to_top` goes back to the window's page.
    bool switch_to_frame(std::string_view selector);
    bool switch_to_top();

private:
    WebDriver(process::Child driver, int port);
    // Makes each window in turn the current one and calls `visit` with its page's URL (empty
    // when it has none), until `visit` returns true; whether one did.
    bool visit_pages(const std::function<bool(const std::string& url)>& visit);
    // The JSON text of `message` posted on the page's script message handler of that name.
    std::string post_to_handler(std::string_view handler, const nlohmann::json& message);
    std::optional<nlohmann::json> call(const std::string& method, const std::string& path,
                                       std::optional<nlohmann::json> body = {});
    // The WebDriver id of the first element that the CSS selector finds within the limit.
    std::optional<std::string> find_element(std::string_view selector);
    // POSTs `action` with `body` to the element the selector finds, again while the element was
    // drawn anew or does not take input yet; true once the action landed.
    bool act_on_element(std::string_view selector, const std::string& action, const nlohmann::json& body);

    process::Child driver_;
    std::string base_;
    std::string session_;
    std::unique_ptr<net::HttpClient> client_;
};

}  // namespace vantrel::e2e
