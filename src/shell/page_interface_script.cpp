/*
 * Builds the JavaScript that gives a page window.__VANTREL__, by writing the call key and the two
 * labels into a fixed source text. In the page, commands go through invoke, which posts a JSON
 * text with the key, the command and its arguments, and settles a promise from the reply. Events
 * come the other way: dispatch hands a message to the listeners that listen recorded under the
 * same event name. The script does nothing in a subframe, on another scheme, where the interface
 * already exists or where the message handler is missing.
 */
#include "shell/page_interface_script.h"

#include "shell/script_json.h"

namespace vantrel::shell {
namespace {

// @KEY@, @WINDOW@ and @WEBVIEW@ are replaced by JSON strings.
constexpr std::string_view interface_source = R"js((function () {
  'use strict';
  if (window.top !== window || location.protocol !== 'vantrel-app:' || window.__VANTREL__) return;
  const key = @KEY@;
  const windowLabel = @WINDOW@;
  const webviewLabel = @WEBVIEW@;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vantrel;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);

  // A call and its reply cross as JSON texts: a text is far cheaper for WebKit to pass
  // between the processes than the same value as an object.
  function invoke(command, args) {
    if (args === undefined || args === null) args = {};
    let sent;
    try {
      sent = post(JSON.stringify({ key: key, command: String(command), args: args }));
    } catch (error) {
      return Promise.reject(String(error));
    }
    return Promise.resolve(sent).then(function (text) {
      const reply = typeof text === 'string' ? JSON.parse(text) : null;
      if (reply && Object.prototype.hasOwnProperty.call(reply, 'err')) throw reply.err;
      return reply && Object.prototype.hasOwnProperty.call(reply, 'ok') ? reply.ok : null;
    });
  }

  const listeners = new Map();
  let nextListener = 1;
  function unlisten(event, id) {
    if (!listeners.delete(id)) return Promise.resolve();
    return invoke('event|unlisten', { event: event, eventId: id }).then(function () {}, function () {});
  }
  function listen(event, handler) {
    const id = nextListener++;
    listeners.set(id, { event: String(event), handler: handler });
    return invoke('event|listen', { event: String(event), handler: id }).then(
      function () { return function () { return unlisten(String(event), id); }; },
      function (error) { listeners.delete(id); throw error; });
  }
  function dispatch(message) {
    for (const [id, entry] of Array.from(listeners)) {
      if (entry.event !== message.event) continue;
      try {
        entry.handler({ event: message.event, id: id, payload: message.payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  function windowCall(name) {
    return function () { return invoke('window|' + name); };
  }
  const currentWindow = Object.freeze({
    label: windowLabel,
    close: windowCall('close'),
    show: windowCall('show'),
    hide: windowCall('hide'),
    setFocus: windowCall('set_focus'),
    minimize: windowCall('minimize'),
    unminimize: windowCall('unminimize'),
    toggleMaximize: windowCall('toggle_maximize'),
    startDragging: windowCall('start_dragging'),
    isFocused: windowCall('is_focused'),
    isMaximized: windowCall('is_maximized'),
    isMinimized: windowCall('is_minimized'),
    isResizable: windowCall('is_resizable'),
    isVisible: windowCall('is_visible'),
    title: windowCall('title'),
    listen: listen,
  });
  const currentWebview = Object.freeze({ label: webviewLabel, window: currentWindow });

  // Native pop-up menus of this page: made once, shown as often as needed, released at the end.
  const menu = Object.freeze({
    create: function (items) {
      return invoke('menu|new', { items: Array.from(items, function (item) {
        return { id: String(item.id), text: String(item.text), enabled: item.enabled !== false };
      }) });
    },
    setEnabled: function (menuId, itemId, enabled) {
      return invoke('menu|set_enabled', { menuId: menuId, itemId: String(itemId), enabled: Boolean(enabled) });
    },
    // Resolves with the chosen item's id, or null, once the menu has closed.
    popup: function (menuId, x, y) { return invoke('menu|popup', { menuId: menuId, x: x, y: y }); },
    release: function (menuId) { return invoke('resources|close', { rid: menuId }); },
  });

  // Elements marked with data-vantrel-drag-region move the window; a double click maximizes.
  document.addEventListener('mousedown', function (event) {
    if (event.button !== 0 || !(event.target instanceof Element)) return;
    const region = event.target.closest('[data-vantrel-drag-region]');
    if (!region || event.target.closest('button, a, input, select, textarea, [data-vantrel-no-drag]')) return;
    event.preventDefault();
    if (event.detail === 2) currentWindow.toggleMaximize(); else currentWindow.startDragging();
  }, true);

  const api = {
    core: Object.freeze({ invoke: invoke }),
    event: Object.freeze({
      listen: listen,
      emit: function (event, payload) {
        return invoke('event|emit', { event: String(event), payload: payload === undefined ? null : payload });
      },
      emitTo: function (target, event, payload) {
        return invoke('event|emit_to', { target: String(target), event: String(event),
                                          payload: payload === undefined ? null : payload });
      },
    }),
    window: Object.freeze({ getCurrentWindow: function () { return currentWindow; } }),
    webview: Object.freeze({ getCurrentWebview: function () { return currentWebview; } }),
    menu: menu,
    app: Object.freeze({
      getVersion: function () { return invoke('app|version'); },
      getName: function () { return invoke('app|name'); },
    }),
  };
  Object.defineProperty(api, '__dispatch', { value: dispatch });
  Object.defineProperty(window, '__VANTREL__', { value: Object.freeze(api), enumerable: true });
})();
)js";

// Works in place, from left to right. The token must not be empty: an empty one is found at every
// position, and the loop would not end.
void replace_all(std::string& text, std::string_view token, const std::string& value) {
    // The search resumes behind the inserted value, so a value that holds the token itself is not
    // replaced again. With the text a @KEY@ b and the value "k", quotes included, the token is
    // found at 2, its 5 characters give way to 3, and the next search starts at 5.
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
        text.replace(at, token.size(), value);
    }
}

}  // namespace

// Whoever answers a page call must keep to the form that invoke reads: a JSON text whose object
// has an err member rejects the promise with that value, one with an ok member resolves it. err is
// looked at first, so a reply with both rejects; a reply that is not a string, or has neither
// member, resolves to null.
std::string page_interface_script(std::string_view page_call_key, std::string_view window_label,
                                  std::string_view webview_label) {
    // In the source, listen records the handler before it tells the host, so an event that arrives
    // ahead of the reply still finds it; a failed call takes the record out again. dispatch walks
    // a copy of the listeners, which lets a handler add or remove some while it runs. __dispatch
    // must be defined before the object is frozen, as a frozen object takes no new properties.
    std::string script(interface_source);
    // The tokens stand in the source without quotes, so each value must bring its own: the label
    // main gives const windowLabel = "main".
    replace_all(script, "@KEY@", script_json(std::string(page_call_key)));
    replace_all(script, "@WINDOW@", script_json(std::string(window_label)));
    replace_all(script, "@WEBVIEW@", script_json(std::string(webview_label)));
    return script;
}

}  // namespace vantrel::shell
