// Application windows: open one on a page of the package (or a remote or local page), close,
// focus and look up the application's own windows, and hear when one closes.
import { isNonEmptyString, isPlainObject, optionalTrimmed } from "./internal/checks.js";
import { request, subscribeHostEvent } from "./runtime.js";

function checkedSize(options: Record<string, unknown>, name: "width" | "height"): unknown {
  const value = options[name];
  if (value !== undefined && !(typeof value === "number" && Number.isFinite(value)))
    throw new TypeError(`window ${name} must be a finite number`);
  return value;
}

export function open(options: unknown): Promise<unknown> {
  if (!isPlainObject(options)) throw new TypeError("window.open options must be an object");
  if (!isNonEmptyString(options.entry)) throw new TypeError("window.open requires an entry");
  const { frame } = options;
  if (frame !== undefined && frame !== "vantrel" && frame !== "native")
    throw new TypeError("window frame must be vantrel or native");
  const width = checkedSize(options, "width");
  const height = checkedSize(options, "height");
  return request("window.open", {
    entry: options.entry.trim(),
    ...optionalTrimmed(options, ["title"]),
    width,
    height,
    resizable: options.resizable !== false,
    maximized: options.maximized === true,
    frame: frame ?? "vantrel",
  });
}

function checkedWindowId(windowId: unknown): string {
  if (!isNonEmptyString(windowId)) throw new TypeError("window id must be a non-empty string");
  return windowId.trim();
}

export function close(windowId: unknown): Promise<unknown> {
  return request("window.close", { windowId: checkedWindowId(windowId) });
}

export function focus(windowId: unknown): Promise<unknown> {
  return request("window.focus", { windowId: checkedWindowId(windowId) });
}

export function exists(windowId: unknown): Promise<unknown> {
  return request("window.exists", { windowId: checkedWindowId(windowId) });
}

// The listener receives {windowId} of each of the application's windows that closes.
export function onClosed(listener: unknown): () => void {
  if (typeof listener !== "function") throw new TypeError("window.onClosed requires a function");
  return subscribeHostEvent("window-closed", listener as (payload: unknown) => void);
}

export const applicationWindow = Object.freeze({ open, close, focus, exists, onClosed });
export { applicationWindow as window };
