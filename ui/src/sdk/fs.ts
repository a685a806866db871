// Files of the application: every path is sent as given (relative paths are placed in the
// application's root folder by the environment).
import { isNonEmptyString } from "./internal/checks.js";
import { request } from "./runtime.js";

function checkedPath(path: unknown): string {
  if (!isNonEmptyString(path)) throw new TypeError("fs path must be a non-empty string");
  return path;
}

export function getLocalAppPath(): Promise<unknown> {
  return request("fs.getLocalAppPath");
}

export function readText(path: unknown): Promise<unknown> {
  return request("fs.readText", { path: checkedPath(path) });
}

export async function readJson(path: unknown): Promise<unknown> {
  return JSON.parse((await readText(path)) as string);
}

export function writeText(path: unknown, contents: unknown): Promise<unknown> {
  return request("fs.writeText", { path: checkedPath(path), contents: String(contents) });
}

export function writeJson(path: unknown, value: unknown): Promise<unknown> {
  return writeText(checkedPath(path), `${JSON.stringify(value, null, 2)}\n`);
}

export function exists(path: unknown): Promise<unknown> {
  return request("fs.exists", { path: checkedPath(path) });
}

export function readDir(path: unknown): Promise<unknown> {
  return request("fs.readDir", { path: checkedPath(path) });
}

export function mkdir(path: unknown): Promise<unknown> {
  return request("fs.mkdir", { path: checkedPath(path) });
}

export function rename(from: unknown, to: unknown): Promise<unknown> {
  return request("fs.rename", { from: checkedPath(from), to: checkedPath(to) });
}

export function removeDir(path: unknown): Promise<unknown> {
  return request("fs.removeDir", { path: checkedPath(path) });
}

export function open(path: unknown): Promise<unknown> {
  return request("fs.open", { path: checkedPath(path) });
}

export function codeAvailable(): Promise<unknown> {
  return request("fs.codeAvailable");
}

export function openInCode(path: unknown): Promise<unknown> {
  return request("fs.openInCode", { path: checkedPath(path) });
}

export const fs = Object.freeze({
  getLocalAppPath,
  readText,
  readJson,
  writeText,
  writeJson,
  exists,
  readDir,
  mkdir,
  rename,
  removeDir,
  open,
  codeAvailable,
  openInCode,
});
