// The platform the environment runs on.
import { request } from "./runtime.js";

// Resolves to "windows", "macos" or "linux"; this environment answers "linux".
export function getPlatform(): Promise<unknown> {
  return request("os.getPlatform");
}

export const os = Object.freeze({ getPlatform });
