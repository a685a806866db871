// The remote application that vantrel-client's main window shows in the end-to-end tests and
// the benchmark, served by fake_remote_server (tests/fakes). Its page "/app" runs on load, in
// this order:
//   1. asks the local server (GET http://127.0.0.1:4875/debug/ping) and reports the outcome to
//      "/report/local-server" (outcome "status N" and the allow_origin of the answer, or
//      "blocked" when the browser refused the answer to the page);
//   2. tries the page interface and reports to "/report/page-interface": `global` is the type
//      of window.__VANTREL__; `bridge` what a direct call of get_win_url on the command bridge
//      gave ("absent", "reply <text>" or "error <text>");
//   3. with "?ready=1", waits until "/go" answers 200 (the test adds that route when it is
//      ready), then announces readiness to the local server (GET /api/ready);
//   4. with "?next=<address>", goes on to that address.
// Each report carries the page's own origin in the request's Host.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vantrel::e2e {

inline constexpr const char* kRemoteAppTitle = "Remote application";

inline std::string remote_app_page() {
    return std::string(R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>)html") + kRemoteAppTitle + R"html(</title></head>
<body><h1>Remote application</h1>
<script>
const params = new URLSearchParams(location.search);
const local = "http://127.0.0.1:4875";
function report(name, fields) {
  return fetch("/report/" + name + "?" + new URLSearchParams(fields), { cache: "no-store" }).catch(() => {});
}
async function askLocalServer() {
  try {
    const answer = await fetch(local + "/debug/ping", { cache: "no-store" });
    return { outcome: "status " + answer.status, allow_origin: answer.headers.get("access-control-allow-origin") || "" };
  } catch (error) {
    return { outcome: "blocked" };
  }
}
async function tryPageInterface() {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const bridge = handlers && handlers.vantrel;
  const fields = { global: typeof window.__VANTREL__ };
  if (!bridge) return { ...fields, bridge: "absent" };
  try {
    const reply = await bridge.postMessage(JSON.stringify({ key: "", command: "get_win_url", args: {} }));
    return { ...fields, bridge: "reply " + reply };
  } catch (error) {
    return { ...fields, bridge: "error " + error };
  }
}
async function waitForGo() {
  for (;;) {
    const go = await fetch("/go", { cache: "no-store" }).catch(() => null);
    if (go && go.status === 200) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
(async () => {
  await report("local-server", await askLocalServer());
  await report("page-interface", await tryPageInterface());
  if (params.get("ready") === "1") {
    await waitForGo();
    await fetch(local + "/api/ready", { cache: "no-store" }).catch(() => {});
  }
  const next = params.get("next");
  if (next) location.replace(next);
})();
</script></body></html>
)html";
}

// The routes of fake_remote_server: the page, and an empty answer to every report. With
// `go`, "/go" answers 200 (else it is not found).
inline nlohmann::json remote_app_routes(bool go = false) {
    auto routes = nlohmann::json::array({
        {{"prefix", "/app"}, {"status", 200}, {"headers", {{"content-type", "text/html; charset=utf-8"}}},
         {"body", remote_app_page()}},
        {{"prefix", "/report/"}, {"status", 204}, {"body", ""}},
    });
    if (go) routes.push_back({{"prefix", "/go"}, {"status", 200}, {"body", "go"}});
    return routes;
}

}  // namespace vantrel::e2e
