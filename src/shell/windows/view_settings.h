// The settings that every webview of the shell is made with: WebKit's defaults, except that no
// view acts on a preload link, neither an element nor a "Link:" header on any answer.
//
// WebKit follows the preload links on the answer of any subresource, a third party's image,
// style sheet or font included. Such a link makes a load in the page's context, with the page's
// Referer and, with "crossorigin", its Origin: "as=fetch" then looks to a server exactly like
// the page's own fetch. With LinkPreload and LinkPreconnect off, a view neither preloads nor
// preconnects, and a page's `relList.supports("preload")` is false, so loaders that ask fall
// back to plain style sheets and scripts.
//
// The settings are given to each view as it is made: a view made with "related-view" and no
// "settings" would get fresh defaults, with preloading on again.
#pragma once

#include <string_view>

#include <webkit2/webkit2.h>

#include "base/error.h"
#include "shell/gobject_ptr.h"

namespace vantrel::shell::detail {

// WebKit's identifiers of the features that are off in every view.
inline constexpr std::string_view kFeaturesOff[] = {"LinkPreload", "LinkPreconnect"};

// New settings for one view, owned by the caller. An error names a feature that this WebKit
// does not know: a view made without turning it off would act on preload links.
ErrorOr<GObjectPtr<WebKitSettings>> make_view_settings();

}  // namespace vantrel::shell::detail
