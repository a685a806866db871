/*
 * Holds the page script as one constant. It does nothing where the link handler is absent;
 * otherwise a plain click on an ordinary link stays with the page, while the same click with Ctrl
 * is cancelled and posted as JSON with a single "url" member.
 */
#include "shell/link_click_script.h"

namespace vantrel::shell {
namespace {

// Listens on the window, after the page's own handlers, so that a click they prevented is
// left alone.
constexpr std::string_view source = R"js((function () {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.vantrelLinks;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.button !== 0 || event.defaultPrevented || event.metaKey || event.altKey) return;
    const link = event.composedPath().find(function (node) {
      return node instanceof Element && node.tagName === 'A';
    });
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let scheme;
    try {
      scheme = new URL(link.href).protocol;
    } catch (error) {
      return;
    }
    if (schemes.indexOf(scheme) < 0) return;
    event.preventDefault();
    Promise.resolve(post(JSON.stringify({ url: link.href }))).catch(function () {});
  });
})();
)js";

}  // namespace

// The view stays valid for the whole process. The script spells the handler's name out, so it must
// change together with link_handler_name.
std::string_view link_click_script() { return source; }

}  // namespace vantrel::shell
