// The application's items in the tray menu, and the user's choice of one.
import { isNonEmptyString, isObject } from "./internal/checks.js";
import { request, subscribeHostEvent } from "./runtime.js";

export type TrayItemStatus = "negative" | "neutral" | "positive" | "progress";
export type TraySelectListener = (event: Readonly<{ itemId: unknown }>) => void;

const statuses: readonly unknown[] = ["negative", "neutral", "positive", "progress"];
const selectListeners = new Set<TraySelectListener>();

subscribeHostEvent("tray", (event) => {
  const selected = Object.freeze({ itemId: (event as { itemId?: unknown }).itemId });
  for (const listener of [...selectListeners]) listener(selected);
});

// Replaces the application's items; resolves with nothing.
export async function setItems(items: unknown): Promise<void> {
  if (!Array.isArray(items)) throw new TypeError("tray.setItems requires an array");
  const checked = items.map((item: unknown) => {
    if (!isObject(item)) throw new TypeError("tray items must be objects");
    const { id, label, enabled, status } = item;
    if (!isNonEmptyString(id)) throw new TypeError("tray items require an id");
    if (!isNonEmptyString(label)) throw new TypeError(`tray item ${id} requires a label`);
    if (status !== undefined && !statuses.includes(status)) throw new TypeError(`tray item ${id} has an invalid status`);
    return { id, label, enabled: enabled !== false, status };
  });
  await request("tray.setItems", { items: checked });
}

export function onSelect(listener: unknown): () => void {
  if (typeof listener !== "function") throw new TypeError("tray.onSelect requires a function");
  const added = listener as TraySelectListener;
  selectListeners.add(added);
  return () => {
    selectListeners.delete(added);
  };
}

export const tray = Object.freeze({ setItems, onSelect });
