// The worker's side of the host protocol: activation and deactivation of the application's main
// script, commands, tab-close questions, view requests, host responses and host events.
import { createContext, createRegistrations, type ApplicationContext } from "./context";
import { HostRequests } from "./host_requests";
import { failureText, logText } from "./log_text";
import type { HostToWorkerMessage, PostToHost, ViewRequest } from "./messages";

// Loads a module by its absolute URL (the application's main script, the SDK runtime).
export type ModuleImporter = (url: string) => Promise<Record<string, unknown>>;

interface SdkRuntime {
  initializeRuntime(handler: (method: string, payload?: unknown) => Promise<unknown>): void;
  dispatchHostEvent(eventName: string, payload: unknown): void;
}

export const missingActivateText = "main.js must export an activate(context) function";

export function createWorkerMessageHandler(post: PostToHost, importModule: ModuleImporter) {
  const requests = new HostRequests(post);
  const registrations = createRegistrations();
  let dispatchHostEvent: SdkRuntime["dispatchHostEvent"] | undefined;
  let deactivateHook: (() => unknown) | undefined;

  const logError = (...values: unknown[]) => post({ type: "log", level: "error", message: logText(values) });

  async function activate(message: Extract<HostToWorkerMessage, { type: "activate" }>): Promise<void> {
    const context: ApplicationContext = createContext({
      application: message.application,
      platform: message.platform,
      registrations,
      hostRequest: requests.request,
      post,
    });
    try {
      // The runtime that the application's own SDK imports resolve to, so both share one.
      const runtime = (await importModule(new URL("/sdk/runtime.js", message.mainUrl).href)) as unknown as SdkRuntime;
      runtime.initializeRuntime(requests.request);
      dispatchHostEvent = runtime.dispatchHostEvent;
      const main = await importModule(message.mainUrl);
      if (typeof main.activate !== "function") throw new Error(missingActivateText);
      const { deactivate } = main;
      if (typeof deactivate === "function") deactivateHook = () => deactivate(context);
      await main.activate(context);
      post({ type: "activated" });
    } catch (failure) {
      const error = failure instanceof Error ? failure : new Error(String(failure));
      post({ type: "activation-error", message: error.message, stack: error.stack });
    }
  }

  async function deactivate(): Promise<void> {
    try {
      await deactivateHook?.();
      post({ type: "deactivated" });
    } catch (failure) {
      post({ type: "deactivated", error: failureText(failure) });
    }
  }

  async function executeCommand(command: string): Promise<void> {
    const handler = registrations.commands.get(command);
    if (!handler) {
      logError(`command is not registered: ${command}`);
      return;
    }
    try {
      await handler();
    } catch (failure) {
      logError(`command failed: ${command}`, failure);
    }
  }

  // Closing is allowed without a handler, or when the handler answers exactly true; a handler
  // that allowed it is done with.
  async function beforeClose(requestId: string, tabId: string): Promise<void> {
    const handler = registrations.beforeClose.get(tabId);
    if (!handler) {
      post({ type: "tab-before-close-response", requestId, allowed: true });
      return;
    }
    try {
      const allowed = (await handler(tabId)) === true;
      if (allowed && registrations.beforeClose.get(tabId) === handler) registrations.beforeClose.delete(tabId);
      post({ type: "tab-before-close-response", requestId, allowed });
    } catch (failure) {
      post({ type: "tab-before-close-response", requestId, allowed: false, error: failureText(failure) });
    }
  }

  async function answerView(viewId: string, viewInstanceId: string, request: ViewRequest): Promise<void> {
    const { requestId, method } = request;
    const respond = (answer: { result?: unknown; error?: string }) =>
      post({ type: "view-message", viewId, viewInstanceId, message: { type: "response", requestId, ...answer } });
    const handler = registrations.viewMethods.get(method);
    if (!handler) {
      respond({ error: `unknown view method: ${method}` });
      return;
    }
    try {
      respond({ result: await handler(request.payload) });
    } catch (failure) {
      respond({ error: failureText(failure) });
    }
  }

  return async function handle(message: HostToWorkerMessage): Promise<void> {
    switch (message.type) {
      case "activate":
        return activate(message);
      case "deactivate":
        return deactivate();
      case "command-execute":
        return executeCommand(message.command);
      case "tab-before-close":
        return beforeClose(message.requestId, message.tabId);
      case "view-message": {
        const request = message.message as ViewRequest | null;
        if (request?.type === "request") return answerView(message.viewId, message.viewInstanceId, request);
        return;
      }
      case "host-response":
        requests.settle(message.requestId, message.result, message.error);
        return;
      case "window-closed":
        dispatchHostEvent?.("window-closed", { windowId: message.windowId });
        return;
      case "tray-event":
        dispatchHostEvent?.("tray", message);
        return;
      case "process-event":
        dispatchHostEvent?.("process", message);
        return;
    }
  };
}
