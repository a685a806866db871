// Items of the main window's Help menu; the main window validates them.
import { request } from "./runtime.js";

export function add(items: unknown): Promise<unknown> {
  if (!Array.isArray(items)) throw new TypeError("help.add requires an array");
  return request("help.add", { items });
}

export function remove(ids: unknown): Promise<unknown> {
  if (!Array.isArray(ids)) throw new TypeError("help.remove requires an array of item IDs");
  return request("help.remove", { ids });
}

export const help = Object.freeze({ add, remove });
