// Desktop shortcuts to the application's executables.
import { isNonEmptyString, isObject } from "./internal/checks.js";
import { request } from "./runtime.js";

export function createDesktop(options: unknown): Promise<unknown> {
  if (!isObject(options)) throw new TypeError("shortcut options must be an object");
  const { title, file, args } = options;
  if (!isNonEmptyString(title)) throw new TypeError("shortcut title must be a non-empty string");
  if (!isNonEmptyString(file)) throw new TypeError("shortcut file must be a non-empty string");
  if (args !== undefined && !Array.isArray(args)) throw new TypeError("shortcut args must be an array");
  return request("shortcut.createDesktop", {
    title: title.trim(),
    file: file.trim(),
    args: (args ?? []).map((arg) => String(arg)),
  });
}

export const shortcut = Object.freeze({ createDesktop });
