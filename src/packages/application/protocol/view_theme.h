// The rewriting of every HTML page a package serves: root-relative links stay inside the
// package, and the page picks up the environment's theme.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::packages {

// Makes the page transparent, takes the theme's colours and fonts, and loads the SDK's theme module.
inline constexpr std::string_view view_theme_snippet =
    R"(<style id="vantrel-view-theme">:root,body{background:transparent}:root{color:var(--vantrel-foreground)})"
    R"(:root{font-family:var(--vantrel-font-family,"Segoe UI Variable Text","Segoe UI",system-ui,sans-serif)})"
    R"(body,button,input,select,textarea{font:inherit}</style><script type="module" src="/sdk/theme.js"></script>)";

// A body that is not UTF-8 comes back unchanged. Otherwise every src="/…", src='/…',
// href="/…" and href='/…' (matched as plain text, so data-src="/…" too) gets "/<id>" in front
// of its value, except values beginning with "//" or "/sdk/"; then the theme snippet goes
// before the first "</head>" (in any letter case). Without one it goes after the opening head
// tag, else after a leading doctype, else at the very beginning: never before the doctype,
// which would put the page in quirks mode.
std::string inject_view_theme(std::string_view body, std::string_view application_id);

}  // namespace vantrel::packages
