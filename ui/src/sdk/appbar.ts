// The environment's application bar.
import { request } from "./runtime.js";

// Asks the environment to discover the applications again, their icons and contributions
// included.
export function refresh(): Promise<unknown> {
  return request("appbar.refresh");
}

export const appbar = Object.freeze({ refresh });
