// The connection of a package's view page to its application's worker, over the port that the
// main window hands the page when its frame has loaded.
import { ListenerSets } from "./internal/listener_sets.js";
import { fromMainPage } from "./internal/main_page.js";
import { applyTheme } from "./theme.js";

export type ViewEventListener = (payload: unknown) => void;

export interface ViewConnection {
  readonly state: unknown;
  on(eventName: string, listener: ViewEventListener): () => void;
  request(method: string, payload?: unknown, options?: unknown): Promise<unknown>;
}

interface Pending {
  resolve(result: unknown): void;
  reject(error: Error): void;
}

function createConnection(port: MessagePort, state: unknown): ViewConnection {
  const pending = new Map<string, Pending>();
  const listeners = new ListenerSets<ViewEventListener>();
  let closedWith: Error | undefined;

  const close = (error: Error) => {
    if (closedWith) return;
    closedWith = error;
    for (const request of pending.values()) request.reject(error);
    pending.clear();
    listeners.clear();
    port.removeEventListener("message", onMessage);
    port.removeEventListener("messageerror", onUnreadable);
    port.close();
  };

  function onUnreadable(): void {
    close(new Error("Application sent an unreadable response"));
  }

  function onMessage(event: MessageEvent): void {
    const message = event.data;
    switch (message?.type) {
      case "response": {
        const request = pending.get(message.requestId);
        if (!request) return;
        pending.delete(message.requestId);
        if (message.error !== undefined && message.error !== null) request.reject(new Error(String(message.error)));
        else request.resolve(message.result);
        return;
      }
      case "closed":
        close(new Error(typeof message.error === "string" && message.error !== "" ? message.error : "Application stopped"));
        return;
      case "event":
        for (const listener of listeners.of(message.event)) listener(message.payload);
        return;
      case "theme":
        applyTheme(message.theme);
        return;
    }
  }

  const on = (eventName: string, listener: ViewEventListener) => listeners.add(eventName, listener);

  const request = (method: string, payload?: unknown, _options?: unknown) => {
    if (closedWith) return Promise.reject(closedWith);
    const requestId = crypto.randomUUID();
    return new Promise<unknown>((resolve, reject) => {
      pending.set(requestId, { resolve, reject });
      try {
        port.postMessage({ type: "request", requestId, method, payload });
      } catch (error) {
        pending.delete(requestId);
        reject(error);
      }
    });
  };

  port.addEventListener("message", onMessage);
  port.addEventListener("messageerror", onUnreadable);
  port.start();
  port.postMessage({ type: "ready" });
  return Object.freeze({ state: Object.freeze(state ?? {}), on, request });
}

// Waits, without a time limit, for the main window to connect this page as the given view of
// the given application. A connect from any other sender, such as another package's page that
// frames this one, is ignored.
export function connectView(applicationId: string, viewId: string): Promise<ViewConnection> {
  return new Promise((resolve) => {
    const onConnect = (event: MessageEvent) => {
      const data = event.data;
      const port = event.ports[0];
      if (!fromMainPage(event) || data?.type !== "vantrel.view.connect") return;
      if (data.applicationId !== applicationId || data.viewId !== viewId || !port) return;
      window.removeEventListener("message", onConnect);
      applyTheme(data.theme);
      resolve(createConnection(port, data.state));
    };
    window.addEventListener("message", onConnect);
  });
}

export const view = Object.freeze({ connect: connectView });
