// Terminal tabs in the main window.
import { isNonEmptyString, isObject, isStringArray } from "./internal/checks.js";
import { request } from "./runtime.js";

// Resolves to {tabId} of the new tab. Without a command the tab runs the user's shell.
export async function open(options: unknown = {}): Promise<unknown> {
  if (!isObject(options)) throw new TypeError("terminal.open options must be an object");
  const { title, command, args } = options;
  if (command !== undefined && typeof command !== "string")
    throw new TypeError("terminal.open command must be a string");
  if (args !== undefined && !isStringArray(args)) throw new TypeError("terminal.open args must be an array of strings");
  const trimmedCommand = command?.trim() ?? "";
  if (trimmedCommand === "" && args !== undefined && args.length > 0)
    throw new TypeError("terminal.open args require a command");
  return request("terminal.open", {
    title: isNonEmptyString(title) ? title.trim() : "Terminal",
    command: trimmedCommand,
    args: args ?? [],
  });
}

export const terminal = Object.freeze({ open });
