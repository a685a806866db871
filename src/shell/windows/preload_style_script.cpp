#include "shell/windows/preload_style_script.h"

namespace vantrel::shell::detail {
namespace {

// A link is weighed as WebKit's LinkLoader weighs a preload: "preload" among the rel tokens,
// `as` equal to "style" but for ASCII case, a media that matches, no type or "text/css", a valid
// href; each change of those attributes, and each insertion, starts it anew and forgets the load
// under way. The style sheet loads through a `<link rel=stylesheet media="not all">` put inside
// the preload link: a style-sheet load like the preload's own, and a void element, so the page's
// serialisations leave it out. The event goes to the link only while it is connected and still
// has that load.
//
// Only link elements are looked at, and no observer watches the whole document: an observer of
// a document's whole tree is told of every node a page adds, which makes a page that builds large
// parts of itself slower by half and more even when it does nothing. Links are found
//  - as they come into the head, the places that loaders put them (the head's own children are
//    watched from the start, so the links of the markup load as it is read);
//  - once the document is parsed and once it has loaded, among all its links and in the open
//    shadow roots of its elements; from then on as they come among the body's own children
//    (or inside what comes there), and anywhere in the open shadow roots found, or in those of
//    custom elements once their definitions have upgraded them;
//  - and, for the links found, as their attributes change (a second observer, of links only).
// A link that script puts deeper in the body after the page has loaded is not found.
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

  // A link put in place starts anew; one met again by a look over the document does not.
  function found(link, inserted) {
    if (own.has(link) || !(link instanceof HTMLLinkElement)) return;
    if (watched.has(link)) {
      if (inserted) process(link);
      return;
    }
    watched.add(link);
    attributes.observe(link, { attributes: true, attributeFilter: processed });
    process(link);
  }

  function linksIn(node, inserted) {
    // A shadow root has no getElementsByTagName.
    const links = node.getElementsByTagName ? node.getElementsByTagName('link') : node.querySelectorAll('link');
    for (let i = 0; i < links.length; ++i) found(links[i], inserted);
  }

  const places = new MutationObserver(function (records) {
    for (const record of records) {
      const added = record.addedNodes;
      for (let i = 0; i < added.length; ++i) arrived(added[i]);
    }
  });

  function arrived(node) {
    if (node.nodeType !== 1) return;
    const name = node.localName;
    if (name === 'link') return found(node, true);
    if (node.parentNode === document) return watchDocumentElement(node);
    if (name === 'head' && node.parentNode === document.documentElement) return watchHead(node);
    if (node.firstElementChild) linksIn(node, true);
    const shadow = node.shadowRoot;
    if (shadow) watchRoot(shadow);
    else if (name.includes('-')) awaitDefinition(name);
  }

  function watchDocumentElement(root) {
    places.observe(root, { childList: true });
    if (document.head) watchHead(document.head);
  }

  function watchHead(head) {
    places.observe(head, { childList: true });
    linksIn(head, false);
  }

  const roots = new WeakSet();
  function watchRoot(root) {
    if (roots.has(root)) return;
    roots.add(root);
    places.observe(root, { childList: true, subtree: true });
    linksIn(root, false);
    lookForShadowRoots(root);
  }

  // A custom element inserted before its definition gets its shadow root when it is upgraded.
  const awaited = new Set();
  function awaitDefinition(name) {
    if (awaited.has(name) || customElements.get(name)) return;
    awaited.add(name);
    customElements.whenDefined(name).then(function () {
      for (const host of document.getElementsByTagName(name)) if (host.shadowRoot) watchRoot(host.shadowRoot);
    });
  }

  function lookForShadowRoots(root) {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT);
    for (let element = walker.nextNode(); element; element = walker.nextNode()) {
      if (element.shadowRoot) watchRoot(element.shadowRoot);
      else if (element.localName.includes('-')) awaitDefinition(element.localName);
    }
  }

  function lookOver() {
    linksIn(document, false);
    lookForShadowRoots(document);
  }

  function parsed() {
    lookOver();
    if (document.body) places.observe(document.body, { childList: true });
  }

  places.observe(document, { childList: true });
  if (document.documentElement) watchDocumentElement(document.documentElement);
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', parsed, { once: true });
  else parsed();
  if (document.readyState !== 'complete') addEventListener('load', lookOver, { once: true });
})();
)js";

}  // namespace

std::string_view preload_style_script() { return source; }

}  // namespace vantrel::shell::detail
