// Where the builds write the pages: $VANTREL_UI_OUT_DIR (CMake points it into its build
// tree), else ui/dist.
import { fileURLToPath } from "node:url";
import { resolve } from "node:path";

export const uiRoot = resolve(fileURLToPath(new URL(".", import.meta.url)), "..");

export function outDir(): string {
  return process.env.VANTREL_UI_OUT_DIR ? resolve(process.env.VANTREL_UI_OUT_DIR) : resolve(uiRoot, "dist");
}
