// Desktop notifications.
import { isNonEmptyString, isObject, optionalTrimmed } from "./internal/checks.js";
import { request } from "./runtime.js";

// Takes a body text, or options with a body and an optional title.
export function show(options: unknown): Promise<unknown> {
  const given = typeof options === "string" ? { body: options } : options;
  if (!isObject(given)) throw new TypeError("notification.show requires a message or options object");
  if (!isNonEmptyString(given.body)) throw new TypeError("notification.show requires a body");
  return request("notification.show", { ...optionalTrimmed(given, ["title"]), body: given.body.trim() });
}

export const notification = Object.freeze({ show });
