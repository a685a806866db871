// The page interface that the shell injects as window.__VANTREL__, stubbed for pages in a real
// browser. The file is a plain script, not a module: the harness hands its text with a call of
// installPageInterfaceStub(config) to Playwright, which runs it in every frame before the page's
// own scripts; like the shell, it serves only the top frame.
//
// Commands are answered from a table: { result } resolves, { error } rejects with that text, a
// command that is not in the table resolves with null. Everything the page asks for is recorded
// on window.__VANTREL_STUB__, through which a test also changes answers and emits events.
//
// The shell serves application packages from its own scheme; here the test server stands in for
// it, so the address of an application's main script is moved to the page's origin on its way to
// the application worker, which runs from the page's origin too.

/**
 * @param {{
 *   label: string,
 *   title: string,
 *   version: string,
 *   replies: Record<string, { result?: unknown, error?: string }>,
 *   popupChoice: string | null,
 * }} config
 */
function installPageInterfaceStub(config) {
  if (window !== window.top) return;

  const replies = { ...config.replies };
  const record = {
    invocations: [],
    listeners: {},
    windowCalls: [],
    menuCalls: [],
    menus: [],
    popupChoice: config.popupChoice,
  };
  let nextEventId = 1;

  const answer = (command) => {
    const entry = replies[command];
    if (!entry) return Promise.resolve(null);
    if ("error" in entry) return Promise.reject(entry.error);
    return Promise.resolve(JSON.parse(JSON.stringify(entry.result ?? null)));
  };

  const windowCall = (name, value) => () => {
    record.windowCalls.push(name);
    return Promise.resolve(value);
  };

  const currentWindow = {
    label: config.label,
    close: windowCall("close"),
    minimize: windowCall("minimize"),
    toggleMaximize: windowCall("toggleMaximize"),
    startDragging: windowCall("startDragging"),
    isFocused: () => Promise.resolve(document.hasFocus()),
    isMaximized: () => Promise.resolve(false),
    isResizable: () => Promise.resolve(true),
    title: () => Promise.resolve(config.title),
  };

  window.__VANTREL__ = {
    core: {
      invoke(command, args = {}) {
        record.invocations.push({ command, args: JSON.parse(JSON.stringify(args)) });
        return answer(command);
      },
    },
    event: {
      listen(name, handler) {
        (record.listeners[name] ??= []).push(handler);
        return Promise.resolve(() => {
          record.listeners[name] = record.listeners[name].filter((candidate) => candidate !== handler);
        });
      },
      emit: () => Promise.resolve(),
      emitTo: () => Promise.resolve(),
    },
    window: { getCurrentWindow: () => currentWindow },
    webview: { getCurrentWebview: () => ({ label: config.label }) },
    app: { getVersion: () => Promise.resolve(config.version) },
    menu: {
      create(items) {
        const id = record.menus.length + 1;
        record.menus.push(items.map((item) => ({ ...item })));
        record.menuCalls.push(`create ${id} ${items.map((item) => item.text).join(", ")}`);
        return Promise.resolve(id);
      },
      setEnabled(menuId, itemId, enabled) {
        record.menuCalls.push(`setEnabled ${menuId} ${itemId} ${enabled}`);
        return Promise.resolve();
      },
      popup(menuId, x, y) {
        record.menuCalls.push(`popup ${menuId} ${Math.round(x)} ${Math.round(y)}`);
        return Promise.resolve(record.popupChoice);
      },
      release(menuId) {
        record.menuCalls.push(`release ${menuId}`);
        return Promise.resolve();
      },
    },
  };

  window.__VANTREL_STUB__ = {
    record,
    reply(command, entry) {
      replies[command] = entry;
    },
    emit(name, payload) {
      const listeners = record.listeners[name] ?? [];
      for (const handler of listeners) handler({ event: name, id: nextEventId++, payload });
      return listeners.length;
    },
    invoked(command) {
      return record.invocations.filter((call) => call.command === command).map((call) => call.args);
    },
  };

  // Each package has its own host of the scheme; here its files come from the page's origin.
  const PACKAGE_URL = /^vantrel-ui:\/\/[^/]+\//;
  const postToWorker = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message && message.type === "activate" && PACKAGE_URL.test(String(message.mainUrl))) {
      message = { ...message, mainUrl: `${location.origin}/${message.mainUrl.replace(PACKAGE_URL, "")}` };
    }
    return postToWorker.call(this, message, ...rest);
  };

  // The shell runs each application's worker from a page of the package's own host. Here the
  // frame stays empty and the stub, in its place, takes what the main page posts to the frame
  // and relays between it and the worker, as that page does: the worker's messages reach the
  // main page as the frame's messages from the package's origin, and the processes' output comes
  // on the port handed over with the connection.
  const WORKER_PAGE = /^(vantrel-ui:\/\/[^/]+)\/sdk\/application-worker\.html$/;
  const frameSource = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, "src");
  Object.defineProperty(HTMLIFrameElement.prototype, "src", {
    ...frameSource,
    set(value) {
      const workerPage = WORKER_PAGE.exec(String(value));
      if (!workerPage) return frameSource.set.call(this, value);
      const origin = workerPage[1];
      this.addEventListener("load", () => {
        const frameWindow = this.contentWindow;
        let worker;
        frameWindow.postMessage = (message, _origin, transfer) => {
          if (worker) return worker.postMessage(message);
          worker = runWorker(message.applicationId, (data) =>
            window.dispatchEvent(new MessageEvent("message", { data, origin, source: frameWindow })));
          const output = transfer && transfer[0];
          if (output) output.onmessage = (event) => worker.postMessage(event.data);
        };
      }, { once: true });
      return frameSource.set.call(this, "about:blank");
    },
  });

  function runWorker(applicationId, toMainPage) {
    const worker = new Worker(`${location.origin}/sdk/application-worker.js`, {
      type: "module",
      name: `vantrel:${applicationId}`,
    });
    worker.addEventListener("message", (event) => toMainPage({ kind: "message", data: event.data }));
    worker.addEventListener("error", (event) => toMainPage({ kind: "error", message: event.message }));
    worker.addEventListener("messageerror", () => toMainPage({ kind: "messageerror" }));
    return worker;
  }
}
