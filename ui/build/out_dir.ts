// Where the builds write the pages: vantrel's to $VANTREL_UI_OUT_DIR (CMake points it into its
// build tree), else ui/dist; vantrel-client's to $VANTREL_CLIENT_UI_OUT_DIR, else ui/dist-client.
import { fileURLToPath } from "node:url";
import { resolve } from "node:path";

export const uiRoot = resolve(fileURLToPath(new URL(".", import.meta.url)), "..");

function folderFrom(variable: string, fallback: string): string {
  const chosen = process.env[variable];
  return chosen ? resolve(chosen) : resolve(uiRoot, fallback);
}

export function outDir(): string {
  return folderFrom("VANTREL_UI_OUT_DIR", "dist");
}

export function clientOutDir(): string {
  return folderFrom("VANTREL_CLIENT_UI_OUT_DIR", "dist-client");
}
