// The web processes of our views run in WebKit's sandbox (bubblewrap), each in a network
// namespace of its own. Every request that a page causes then goes through WebKit's network
// process, which marks it as a browser's (Origin, Referer, Sec-Fetch-*); nothing else in a web
// process can reach a server on this machine. Without it, the media framework in the web
// process (GStreamer) opens connections of its own: a QuickTime reference movie makes it fetch
// "icy://", "icyx://" or "rtsph://127.0.0.1:4875/..." with none of those headers, and the local
// server would take the page for a local program.
//
// WebKit does not say when it cannot make the sandbox: it ends the program. As it starts its first
// web process it starts the D-Bus proxy inside bwrap, and where /usr/bin/bwrap or
// /usr/bin/xdg-dbus-proxy is missing, or bwrap cannot make namespaces (user namespaces turned
// off, a container that forbids them), that is a fatal GLib error (SIGTRAP, "Failed to start
// dbus proxy" or "Failed to fully launch dbus-proxy"), before any page shows. In a container
// where bwrap fails, or with WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS set, it starts web
// processes without the sandbox instead and only logs it. So the program asks before its first
// view, the way WebKit itself tries bwrap in a container, and shows no page when the answer is no.
//
//   if (auto ready = shell::web_sandbox_ready(); !ready) { /* say ready.error().message, exit 1 */ }
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "base/error.h"

namespace vantrel::shell {

// The programs WebKit runs for the sandbox, at the paths it was built with.
struct SandboxTools {
    std::string bwrap = "/usr/bin/bwrap";
    std::string dbus_proxy = "/usr/bin/xdg-dbus-proxy";
};

// Whether WebKit can start its web processes in the sandbox here: both tools are there and bwrap
// makes a sandbox with every namespace of its own. The error is one line for the user, starting
// "the web sandbox cannot start: ", e.g. "... /usr/bin/bwrap is missing (install bubblewrap)" or
// "... bwrap: No permissions to create a new namespace...". Runs bwrap once; blocks for as long
// as that takes (a few milliseconds).
ErrorOr<void> check_web_sandbox(const SandboxTools& tools = {});

// check_web_sandbox() with WebKit's tools, asked once per process; later calls give the same
// answer. The shell builds no application without it.
const ErrorOr<void>& web_sandbox_ready();

namespace detail {

// Turns the sandbox on for `context`, before it starts any web process.
void enable_web_sandbox(WebKitWebContext* context);

}  // namespace detail

}  // namespace vantrel::shell
