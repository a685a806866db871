// The context object that the worker gives the application's activate and deactivate: who the
// application is, and what it may do through the host. The context and all its parts are frozen.
import { logText } from "./log_text";
import type { ApplicationIdentity, PlatformIdentity, PostToHost } from "./messages";
import { register, type Disposable } from "./registry";

export type CommandHandler = () => unknown;
export type BeforeCloseHandler = (tabId: string) => unknown;
export type ViewMethodHandler = (payload: unknown) => unknown;

// What the application registers through its context, read by the worker's message handling.
export interface Registrations {
  commands: Map<string, CommandHandler>;
  beforeClose: Map<string, BeforeCloseHandler>;
  viewMethods: Map<string, ViewMethodHandler>;
}

export function createRegistrations(): Registrations {
  return { commands: new Map(), beforeClose: new Map(), viewMethods: new Map() };
}

export interface ContextParts {
  application: ApplicationIdentity;
  platform: PlatformIdentity;
  registrations: Registrations;
  hostRequest: (method: string, payload?: unknown) => Promise<unknown>;
  post: PostToHost;
}

export function createContext({ application, platform, registrations, hostRequest, post }: ContextParts) {
  const { commands, beforeClose, viewMethods } = registrations;
  const log = (level: "error" | "info") => (...values: unknown[]) =>
    post({ type: "log", level, message: logText(values) });

  return Object.freeze({
    application: Object.freeze({
      id: application.id,
      name: application.name,
      publisher: application.publisher,
      version: application.version,
    }),
    platform: Object.freeze({ version: platform.version }),
    commands: Object.freeze({
      register(commandId: string, handler: CommandHandler): Disposable {
        if (commands.has(commandId)) throw new Error(`command is already registered: ${commandId}`);
        return register(commands, commandId, handler);
      },
    }),
    host: Object.freeze({ request: hostRequest }),
    storage: Object.freeze({
      read: (key: unknown) => hostRequest("storage.read", { key }),
      write: (key: unknown, value: unknown) => hostRequest("storage.write", { key, value }),
    }),
    log: Object.freeze({ error: log("error"), info: log("info") }),
    tabs: Object.freeze({
      open(tab: unknown): void {
        post({ type: "tab-open", tab });
      },
      close(tabId: string): void {
        beforeClose.delete(tabId);
        post({ type: "tab-close", tabId });
      },
      onBeforeClose(tabId: unknown, handler: unknown): Disposable {
        if (typeof tabId !== "string" || tabId.trim() === "") throw new Error("tab id cannot be empty");
        if (typeof handler !== "function") throw new TypeError("tabs.onBeforeClose requires a handler");
        return register(beforeClose, tabId, handler as BeforeCloseHandler);
      },
    }),
    views: Object.freeze({
      handle(method: string, handler: ViewMethodHandler): Disposable {
        if (viewMethods.has(method)) throw new Error(`view handler is already registered: ${method}`);
        return register(viewMethods, method, handler);
      },
      emit(event: string, payload: unknown, viewId: string): void {
        post({ type: "view-message", viewId, message: { type: "event", event, payload } });
      },
      setTitle(viewId: string, title: string): void {
        post({ type: "view-title", viewId, title });
      },
      setContainerTitle(containerId: string, title: string): void {
        post({ type: "view-container-title", containerId, title });
      },
    }),
  });
}

export type ApplicationContext = ReturnType<typeof createContext>;
