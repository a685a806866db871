// Secrets kept by the system's secret store; keys are sent trimmed.
import { isNonEmptyString } from "./internal/checks.js";
import { request } from "./runtime.js";

function checkedKey(key: unknown): string {
  if (!isNonEmptyString(key)) throw new TypeError("secret key must be a non-empty string");
  return key.trim();
}

export function protect(key: unknown, value: unknown): Promise<unknown> {
  return request("secrets.protect", { key: checkedKey(key), value: String(value) });
}

export function reveal(key: unknown, protectedValue: unknown): Promise<unknown> {
  return request("secrets.reveal", { key: checkedKey(key), protectedValue: String(protectedValue) });
}

export function revealSystem(key: unknown): Promise<unknown> {
  return request("secrets.revealSystem", { key: checkedKey(key) });
}

export function remove(key: unknown): Promise<unknown> {
  return request("secrets.remove", { key: checkedKey(key) });
}

export const secrets = Object.freeze({ protect, reveal, revealSystem, remove });
