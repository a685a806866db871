// The SDK requests that the main window answers itself with a dialog or a tab: what they must
// carry and what the shell is asked to show.
import type { ApplicationTabRequest, ConfirmRequest } from "./host_types";

export function confirmRequest(payload: unknown): ConfirmRequest {
  const members = recordOf(payload);
  const message = typeof members.message === "string" ? members.message.trim() : "";
  if (message === "") throw new Error("dialog confirmation requires a message");
  const request: ConfirmRequest = { message, danger: members.danger === true };
  for (const label of ["title", "confirmLabel", "cancelLabel"] as const) {
    const value = members[label];
    if (typeof value === "string") request[label] = value;
  }
  return request;
}

// A terminal tab; the empty command means the user's default shell.
export function terminalTab(payload: unknown, tabId: string): ApplicationTabRequest {
  const members = recordOf(payload);
  const title = typeof members.title === "string" && members.title.trim() !== "" ? members.title.trim() : "Terminal";
  const command = typeof members.command === "string" ? members.command.trim() : "";
  const args = members.args;
  if (!Array.isArray(args) || !args.every((arg) => typeof arg === "string")) {
    throw new Error("terminal arguments must be an array of strings");
  }
  if (command === "" && args.length > 0) throw new Error("terminal arguments require a command");
  return { id: tabId, kind: "terminal", title, terminal: { command, args } };
}

function recordOf(payload: unknown): Record<string, unknown> {
  return typeof payload === "object" && payload !== null ? (payload as Record<string, unknown>) : {};
}
