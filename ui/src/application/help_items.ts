// The Help menu items that an application contributes: checking what it asks to add or remove,
// and merging into what it already has. Every failure rejects the whole request and leaves the
// application's items as they were.
import type { ApplicationManifest, HelpItem } from "./host_types";

export const HELP_PERMISSION = "help:contribute";
const MAX_ITEMS = 64;
const MAX_TEXT_LENGTH = 128;
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f]/;

export interface HelpMerge {
  items: HelpItem[];
  // Ids that were already present (or came twice in the request); those items were dropped.
  duplicates: string[];
}

export function requireHelpPermission(application: ApplicationManifest): void {
  if (!application.permissions.includes(HELP_PERMISSION)) {
    throw new Error("Application requires help:contribute permission");
  }
}

export function addHelpItems(application: ApplicationManifest, current: HelpItem[], payload: unknown): HelpMerge {
  requireHelpPermission(application);
  const entries = isRecord(payload) ? payload.items : undefined;
  if (!Array.isArray(entries) || entries.length > MAX_ITEMS) throw new Error("Help requires at most 64 items");
  const added = entries.map((entry) => helpItem(application, entry));

  const byId = new Map(current.map((item) => [item.id, item]));
  const duplicates: string[] = [];
  for (const item of added) {
    if (byId.has(item.id)) duplicates.push(item.id);
    else byId.set(item.id, item);
  }
  if (byId.size > MAX_ITEMS) throw new Error("An application can contribute at most 64 Help items");
  return { items: [...byId.values()], duplicates };
}

export function removeHelpItems(application: ApplicationManifest, current: HelpItem[], payload: unknown): HelpItem[] {
  requireHelpPermission(application);
  const ids = isRecord(payload) ? payload.ids : undefined;
  if (!Array.isArray(ids) || ids.length > MAX_ITEMS || !ids.every(isValidText)) {
    throw new Error("help.remove requires at most 64 valid item IDs");
  }
  const removed = new Set(ids.map((id: string) => id.trim()));
  return current.filter((item) => !removed.has(item.id));
}

export function duplicateHelpItemWarning(applicationId: string, itemId: string): string {
  return `[application:${applicationId}] Warning: Help item "${itemId}" already exists; duplicate ignored.`;
}

function helpItem(application: ApplicationManifest, entry: unknown): HelpItem {
  if (!isRecord(entry)) throw new Error("Invalid Help item");
  for (const member of ["id", "label", "command"] as const) {
    if (!isValidText(entry[member])) throw new Error(`Invalid Help item ${member}`);
  }
  const command = (entry.command as string).trim();
  if (!application.contributes.commands.some((declared) => declared.command === command)) {
    throw new Error(`Help command is not declared by this application: ${command}`);
  }
  const { group, order, enabled } = entry;
  if (group !== undefined && !(typeof group === "string" && isShortPlainText(group))) {
    throw new Error("Invalid Help group");
  }
  if (order !== undefined && !(typeof order === "number" && Number.isFinite(order))) {
    throw new Error("Invalid Help order");
  }
  if (enabled !== undefined && typeof enabled !== "boolean") throw new Error("Invalid Help enabled state");
  return {
    id: (entry.id as string).trim(),
    label: (entry.label as string).trim(),
    command,
    group: (group as string | undefined)?.trim() || application.id,
    order: (order as number | undefined) ?? 0,
    enabled: enabled !== false,
  };
}

// Text that is not blank, at most 128 UTF-16 code units as given, and free of control characters.
function isValidText(value: unknown): value is string {
  return typeof value === "string" && value.trim() !== "" && isShortPlainText(value);
}

function isShortPlainText(value: string): boolean {
  return value.length <= MAX_TEXT_LENGTH && !CONTROL_CHARACTER.test(value);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
