#include "shell/windows/preload_style_script.h"

namespace vantrel::shell::detail {
namespace {

// One observer watches the document and every open shadow root for added nodes, and looks
// only at link elements: an added link, the links of an added subtree (one query, only when
// the subtree holds one), and the shadow root of an added host, or of a custom element once
// its definition has upgraded it. Closed shadow roots, and those of hosts inside an added
// subtree, stay unseen: this world cannot reach the ones, and finds the others only by walking
// every added element. A second observer watches the attributes of the links found, nothing
// else. A link is weighed as WebKit's LinkLoader weighs a preload: "preload" among the rel
// tokens, `as` equal to "style" but for ASCII case, a media that matches, no type or
// "text/css", a valid href; each change of those attributes, and each insertion, starts it
// anew and forgets the load under way. The style sheet loads through a
// `<link rel=stylesheet media="not all">` put inside the preload link: a void element, so the
// page's serialisations leave it out. The event goes to the link only while it is connected
// and still has that load.
constexpr std::string_view source = R"js((function () {
  'use strict';
  const processed = ['rel', 'as', 'href', 'media', 'type', 'crossorigin'];
  const copied = ['crossorigin', 'referrerpolicy', 'integrity'];
  const space = /[\t\n\f\r ]+/;
  const blank = /^[\t\n\f\r ]*$/;
  const loading = new WeakMap();
  const watched = new WeakSet();
  const own = new WeakSet();

  function preloadsStyle(link) {
    const type = link.getAttribute('type');
    return (link.getAttribute('rel') || '').toLowerCase().split(space).includes('preload') &&
      (link.getAttribute('as') || '').toLowerCase() === 'style' &&
      (!type || type.toLowerCase() === 'text/css') &&
      (!link.hasAttribute('media') || matchMedia(link.getAttribute('media')).matches);
  }

  function address(link) {
    const href = link.getAttribute('href');
    if (href === null || blank.test(href)) return null;
    try {
      return new URL(href, link.baseURI).href;
    } catch {
      return null;
    }
  }

  function forget(link) {
    const sheet = loading.get(link);
    if (!sheet) return;
    loading.delete(link);
    sheet.remove();
  }

  function settle(link, sheet, type) {
    if (loading.get(link) !== sheet) return;
    loading.delete(link);
    if (link.isConnected) link.dispatchEvent(new Event(type));
    sheet.remove();
  }

  function process(link) {
    forget(link);
    if (!link.isConnected || !preloadsStyle(link)) return;
    const href = address(link);
    if (!href) return;
    const sheet = document.createElement('link');
    own.add(sheet);
    sheet.rel = 'stylesheet';
    sheet.media = 'not all';
    for (const name of copied) {
      const value = link.getAttribute(name);
      if (value !== null) sheet.setAttribute(name, value);
    }
    if (link.nonce) sheet.nonce = link.nonce;
    sheet.href = href;
    sheet.addEventListener('load', function () { settle(link, sheet, 'load'); }, { once: true });
    sheet.addEventListener('error', function () { settle(link, sheet, 'error'); }, { once: true });
    loading.set(link, sheet);
    link.appendChild(sheet);
  }

  const attributes = new MutationObserver(function (records) {
    for (const record of records) process(record.target);
  });

  function found(link) {
    if (own.has(link) || !(link instanceof HTMLLinkElement)) return;
    if (!watched.has(link)) {
      watched.add(link);
      attributes.observe(link, { attributes: true, attributeFilter: processed });
    }
    process(link);
  }

  const roots = new WeakSet();
  const tree = new MutationObserver(function (records) {
    for (const record of records) {
      const added = record.addedNodes;
      for (let i = 0; i < added.length; ++i) visit(added[i]);
    }
  });

  function watch(root) {
    if (roots.has(root)) return;
    roots.add(root);
    tree.observe(root, { childList: true, subtree: true });
    for (const link of root.querySelectorAll('link')) found(link);
    for (const element of root.querySelectorAll('*')) if (element.shadowRoot) watch(element.shadowRoot);
  }

  // A custom element inserted before its definition gets its shadow root when it is upgraded.
  const awaited = new Set();
  function awaitDefinition(name) {
    if (awaited.has(name) || customElements.get(name)) return;
    awaited.add(name);
    customElements.whenDefined(name).then(function () {
      for (const host of document.getElementsByTagName(name)) if (host.shadowRoot) watch(host.shadowRoot);
    });
  }

  function visit(node) {
    if (node.nodeType !== 1) return;
    const name = node.localName;
    if (name === 'link') return found(node);
    if (node.firstElementChild && node.querySelector('link')) for (const link of node.querySelectorAll('link')) found(link);
    const shadow = node.shadowRoot;
    if (shadow) watch(shadow);
    else if (name.includes('-')) awaitDefinition(name);
  }

  tree.observe(document, { childList: true, subtree: true });
})();
)js";

}  // namespace

std::string_view preload_style_script() { return source; }

}  // namespace vantrel::shell::detail
