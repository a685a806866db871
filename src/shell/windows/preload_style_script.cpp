#include "shell/windows/preload_style_script.h"

namespace vantrel::shell::detail {
namespace {

constexpr std::string_view source = R"js((function () {
  'use strict';
  const taken = new WeakSet();
  const copied = ['crossorigin', 'referrerpolicy', 'integrity'];

  function preloadsStyle(node) {
    return node instanceof HTMLLinkElement && node.relList.contains('preload') &&
      (node.getAttribute('as') || '').trim().toLowerCase() === 'style';
  }

  function load(link) {
    if (taken.has(link) || !link.href) return;
    taken.add(link);
    const sheet = document.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.media = 'not all';
    for (const name of copied) {
      const value = link.getAttribute(name);
      if (value !== null) sheet.setAttribute(name, value);
    }
    if (link.nonce) sheet.nonce = link.nonce;
    sheet.href = link.href;
    const settle = function (type) {
      return function () {
        sheet.remove();
        link.dispatchEvent(new Event(type));
      };
    };
    sheet.addEventListener('load', settle('load'), { once: true });
    sheet.addEventListener('error', settle('error'), { once: true });
    (document.head || document.documentElement).appendChild(sheet);
  }

  function visit(node) {
    if (preloadsStyle(node)) load(node);
    if (node.querySelectorAll) for (const link of node.querySelectorAll('link')) if (preloadsStyle(link)) load(link);
  }

  new MutationObserver(function (records) {
    for (const record of records) {
      if (record.type === 'attributes') visit(record.target);
      else for (const node of record.addedNodes) visit(node);
    }
  }).observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ['rel', 'as', 'href'] });
})();
)js";

}  // namespace

std::string_view preload_style_script() { return source; }

}  // namespace vantrel::shell::detail
