// Confirmation dialogs of the main window and the system's file pickers.
import { isNonEmptyString, isObject, isPlainObject, isStringArray, optionalTrimmed } from "./internal/checks.js";
import { request } from "./runtime.js";

// Resolves to true when the user confirms, false otherwise.
export function confirm(options: unknown): Promise<unknown> {
  if (!isObject(options)) throw new TypeError("dialog.confirm options must be an object");
  if (!isNonEmptyString(options.message)) throw new TypeError("dialog.confirm requires a message");
  return request("dialog.confirm", {
    ...optionalTrimmed(options, ["title", "confirmLabel", "cancelLabel"]),
    message: options.message.trim(),
    danger: options.danger === true,
  });
}

type PickerMode = "openFile" | "openFiles" | "openFolder" | "openFolders" | "saveFile";

function checkedFilters(filters: unknown): { name: string; extensions: string[] }[] {
  if (!Array.isArray(filters)) throw new TypeError("dialog filters must be an array");
  return filters.map((filter: unknown) => {
    if (!isObject(filter) || typeof filter.name !== "string" || !isStringArray(filter.extensions))
      throw new TypeError("each dialog filter requires a name and an array of extensions");
    return { name: filter.name.trim(), extensions: filter.extensions.map((extension) => extension.trim()) };
  });
}

// Resolves to the chosen paths, or null when the user cancels.
function openPicker(mode: PickerMode, options: unknown): Promise<string[] | null> {
  if (!isPlainObject(options)) throw new TypeError("dialog options must be an object");
  const filters = checkedFilters(options.filters === undefined ? [] : options.filters);
  return request("dialog.open", {
    mode,
    ...optionalTrimmed(options, ["title", "directory", "fileName"]),
    filters,
  }) as Promise<string[] | null>;
}

async function firstPath(paths: Promise<string[] | null>): Promise<string | null> {
  return (await paths)?.[0] ?? null;
}

export function pickFile(options: unknown = {}): Promise<string | null> {
  return firstPath(openPicker("openFile", options));
}

export function pickFiles(options: unknown = {}): Promise<string[] | null> {
  return openPicker("openFiles", options).then((paths) => paths ?? null);
}

export function pickFolder(options: unknown = {}): Promise<string | null> {
  return firstPath(openPicker("openFolder", options));
}

export function pickFolders(options: unknown = {}): Promise<string[] | null> {
  return openPicker("openFolders", options).then((paths) => paths ?? null);
}

export function saveFile(options: unknown = {}): Promise<string | null> {
  return firstPath(openPicker("saveFile", options));
}

export const dialog = Object.freeze({ confirm, pickFile, pickFiles, pickFolder, pickFolders, saveFile });
