/*
 * Drives the pages of a running program by sending WebDriver commands as JSON over HTTP to a
 * WebKitWebDriver child process. Attaching starts the child, waits until it answers and stores the
 * session id that later command paths carry. Commands go through one method, which reports a
 * missing or unreadable reply as no value but passes WebDriver's own errors on inside "value", so
 * the callers tell them apart. Scripts and element lookups act on the window and frame chosen
 * last, so switch there first.
 */
#include "e2e/vantrel/web_driver.h"

#include <csignal>
#include <cstdio>

#include "e2e/vantrel/vantrel_run.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::e2e {

using nlohmann::json;

namespace {

// Replies hold an element's id under this key, and a frame switch sends the id back under the same
// key.
const char kElementKey[] = "element-6066-11e4-a52e-4f735466cecf";

net::ClientOptions driver_client_options() {
    net::ClientOptions options;
    // Every variable reads as unset through this hook, whatever the environment of the test run
    // holds.
    options.environment = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    // Longer than the session's own script limit, so that a script that never ends is reported
    // by the driver rather than cut off here.
    options.total_timeout = 2 * kEventLimit;
    return options;
}

// Quoting and escaping through JSON lets text be spliced into script source as a literal: a"b
// becomes "a\"b". The text must be valid UTF-8, or dump throws.
std::string json_text(std::string_view text) { return json(std::string(text)).dump(); }

}  // namespace

std::unique_ptr<WebDriver> WebDriver::attach(int inspector_port, std::string* why_not) {
    const int port = free_loopback_port();
    process::SpawnSpec spec;
    spec.program = "WebKitWebDriver";
    spec.args = {"--port=" + std::to_string(port), "--target=127.0.0.1:" + std::to_string(inspector_port)};
    spec.err = process::Stdio::null;
    auto child = process::spawn(spec);
    if (!child) {
        if (why_not) *why_not = "WebKitWebDriver: " + child.error().message;
        return nullptr;
    }
    // From here the object owns the child, so each early return below also stops it through the
    // destructor.
    std::unique_ptr<WebDriver> driver(new WebDriver(std::move(*child), port));
    // Any JSON reply counts as listening, whatever status it reports.
    if (!poll_until(kEventLimit, [&] { return driver->call("GET", "/status").has_value(); })) {
        if (why_not) *why_not = "WebKitWebDriver did not listen";
        return nullptr;
    }
    // The program's automation server comes up with its web context: ask until it answers.
    // A script (a page call) may take as long as anything else the tests wait for.
    const json capabilities = {
        {"capabilities",
         {{"alwaysMatch", {{"timeouts", {{"script", std::chrono::milliseconds(kEventLimit).count()}}}}}}}};
    // A refused session answers with an error object that has no sessionId, which leads to another
    // try. The poll's own result is not needed, since an empty session_ tells of failure.
    poll_until(kEventLimit, [&] {
        auto session = driver->call("POST", "/session", capabilities);
        if (session && (*session)["value"].contains("sessionId"))
            driver->session_ = (*session)["value"]["sessionId"].get<std::string>();
        return !driver->session_.empty();
    });
    if (driver->session_.empty()) {
        if (why_not) *why_not = "no WebDriver session with the program";
        return nullptr;
    }
    return driver;
}

WebDriver::WebDriver(process::Child driver, int port)
    : driver_(std::move(driver)),
      base_("http://127.0.0.1:" + std::to_string(port)),
      client_(std::make_unique<net::HttpClient>(driver_client_options())) {}

// The signal has to come before the wait: the driver serves until it is told to stop.
WebDriver::~WebDriver() {
    (void)driver_.kill(SIGTERM);
    (void)driver_.wait();
}

// The HTTP status is not looked at. A refused command therefore returns a value like any other,
// with the error under "value", and nullopt means only that no JSON came back.
std::optional<json> WebDriver::call(const std::string& method, const std::string& path, std::optional<json> body) {
    net::Request request;
    request.method = method;
    request.url = base_ + path;
    if (body) {
        request.body = body->dump();
        request.headers.push_back({"Content-Type", "application/json"});
    }
    auto response = client_->send(request);
    if (!response) return std::nullopt;
    // With exceptions turned off, a body that is not JSON, such as an empty one, gives a discarded
    // value instead of a throw.
    auto parsed = json::parse(response->body, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

// The window at which `visit` returns true stays the current one, which is what switch_to_page
// relies on.
bool WebDriver::visit_pages(const std::function<bool(const std::string& url)>& visit) {
    auto handles = call("GET", "/session/" + session_ + "/window/handles");
    if (!handles || !(*handles)["value"].is_array()) return false;
    for (const auto& handle : (*handles)["value"]) {
        call("POST", "/session/" + session_ + "/window", json{{"handle", handle}});
        auto url = call("GET", "/session/" + session_ + "/url");
        if (visit(url && (*url)["value"].is_string() ? (*url)["value"].get<std::string>() : "")) return true;
    }
    return false;
}

bool WebDriver::switch_to_page(std::string_view page) {
    // The handles are listed anew on each try, so a window that opens late is still found. The
    // match covers the query too: "index.html" does not find "index.html?applicationWindow=1".
    return poll_until(kEventLimit, [&] { return visit_pages([&](const std::string& url) { return url.ends_with(page); }); });
}

std::vector<std::pair<std::string, json>> WebDriver::run_in_every_page(const std::string& body) {
    std::vector<std::pair<std::string, json>> pages;
    visit_pages([&](const std::string& url) {
        pages.emplace_back(url, run(body).value_or(nullptr));
        // Returning false keeps the walk going through the remaining windows.
        return false;
    });
    return pages;
}

// The driver appends its callback after the given arguments; as none are given, it is
// arguments[0]. A script must not pass on an object with an "error" member, because that reads as
// a failure.
std::optional<json> WebDriver::run_async(const std::string& body) {
    auto result = call("POST", "/session/" + session_ + "/execute/async", json{{"script", body}, {"args", json::array()}});
    if (!result || !result->contains("value")) return std::nullopt;
    auto& value = (*result)["value"];
    if (value.is_object() && value.contains("error")) {
        std::fprintf(stderr, "script failed: %s\n", value.dump().c_str());
        return std::nullopt;
    }
    return value;
}

// Failures stay silent here, unlike in run_async, which suits callers that poll until a page is
// ready. A script without a return gives a JSON null, not nullopt.
std::optional<json> WebDriver::run(const std::string& body) {
    auto result = call("POST", "/session/" + session_ + "/execute/sync", json{{"script", body}, {"args", json::array()}});
    if (!result || !result->contains("value")) return std::nullopt;
    auto& value = (*result)["value"];
    if (value.is_object() && value.contains("error")) return std::nullopt;
    return value;
}

// Both endings of the promise go to the callback, so a rejection comes back as resolved = false
// and nullopt is left for a script that failed. An undefined reply becomes null because JSON has
// no undefined.
std::optional<InvokeResult> WebDriver::invoke(std::string_view command, const json& args) {
    const std::string script = "const done = arguments[0];"
                               "window.__VANTREL__.core.invoke(" +
                               json_text(command) + ", " + args.dump() +
                               ").then(value => done({resolved: true, value: value === undefined ? null : value}),"
                               "       error => done({resolved: false, value: String(error)}));";
    auto value = run_async(script);
    if (!value || !value->is_object()) return std::nullopt;
    return InvokeResult{(*value)["resolved"].get<bool>(), (*value)["value"]};
}

// The message is spliced in as an object literal and stringified in the page, so the handler
// receives text such as {"url":"..."} and not an object.
std::string WebDriver::post_to_handler(std::string_view handler, const json& message) {
    // WebKitWebDriver takes a script on one line.
    auto answer = run_async(
        "const done = arguments[0];"
        "const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[" +
        json_text(handler) + "];"
        "if (!handler) { done('no handler'); return; }"
        "Promise.resolve(handler.postMessage(JSON.stringify(" + message.dump() + ")))"
        "  .then((reply) => done(String(reply)), (error) => done(String(error)));");
    return answer && answer->is_string() ? answer->get<std::string>() : "<no answer>";
}

std::string WebDriver::post_to_bridge(std::string_view command, const json& args) {
    return post_to_handler("vantrel", {{"command", command}, {"args", args}});
}

std::string WebDriver::post_link(std::string_view url) { return post_to_handler("vantrelLinks", {{"url", url}}); }

// Does not wait, and a missing element, a failed script and an empty element all give the same
// empty string.
std::string WebDriver::text_of(std::string_view id) {
    auto value = run("const e = document.getElementById(" + json_text(id) + "); return e ? e.textContent : '';");
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// The id goes into the selector unescaped, so it must be a valid CSS identifier: "blank" becomes
// "#blank".
bool WebDriver::click(std::string_view id) { return click_selector("#" + std::string(id)); }

std::optional<std::string> WebDriver::find_element(std::string_view selector) {
    std::optional<std::string> element;
    poll_until(kEventLimit, [&] {
        auto found = call("POST", "/session/" + session_ + "/element",
                          json{{"using", "css selector"}, {"value", std::string(selector)}});
        if (!found || !(*found)["value"].is_object() || !(*found)["value"].contains(kElementKey)) return false;
        element = (*found)["value"][kElementKey].get<std::string>();
        return true;
    });
    return element;
}

bool WebDriver::act_on_element(std::string_view selector, const std::string& action, const json& body) {
    // The element found may be drawn anew (stale) or not take input yet (not interactable, or
    // covered while the page settles) by the time the action arrives: then it is found and acted
    // on again until the action lands. Any other answer ends the attempt.
    bool done = false;
    // Returning true here only ends the polling; `done` alone tells whether the action landed.
    poll_until(kEventLimit, [&] {
        auto element = find_element(selector);
        // find_element has already waited out the limit, so another round is not worth it.
        if (!element) return true;
        auto answer = call("POST", "/session/" + session_ + "/element/" + *element + "/" + action, body);
        if (!answer) return true;
        const json& value = (*answer)["value"];
        if (value.is_null()) return done = true;
        const std::string error = value.is_object() ? value.value("error", "") : "";
        if (error == "stale element reference" || error == "element not interactable" ||
            error == "element click intercepted")
            return false;
        std::fprintf(stderr, "%s on %s failed: %s\n", action.c_str(), std::string(selector).c_str(),
                     value.dump().c_str());
        return true;
    });
    return done;
}

// WebDriver expects a JSON object as the body of a POST even when the command takes no parameters.
bool WebDriver::click_selector(std::string_view selector) { return act_on_element(selector, "click", json::object()); }

bool WebDriver::type_into(std::string_view selector, std::string_view keys) {
    return act_on_element(selector, "value", json{{"text", std::string(keys)}});
}

// The selector is looked up in the current frame, so go back with switch_to_top before choosing a
// frame of the window's page.
bool WebDriver::switch_to_frame(std::string_view selector) {
    auto element = find_element(selector);
    if (!element) return false;
    auto switched = call("POST", "/session/" + session_ + "/frame", json{{"id", {{kElementKey, *element}}}});
    return switched && (*switched)["value"].is_null();
}

bool WebDriver::switch_to_top() {
    auto switched = call("POST", "/session/" + session_ + "/frame", json{{"id", nullptr}});
    return switched && (*switched)["value"].is_null();
}

}  // namespace vantrel::e2e
