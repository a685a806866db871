// The SDK that vantrel serves under /sdk/: one ES module per area (the area modules share
// "./runtime.js", so a worker has one runtime), the page modules, the stylesheets and the
// Codicon icon set. Internal helpers are copied into each module that uses them, so that the
// output holds exactly the served files and nothing else.
import { readFileSync } from "node:fs";
import { basename, resolve } from "node:path";
import type { Plugin } from "vite";
import { uiRoot } from "./out_dir";

export const sdkSourceDir = resolve(uiRoot, "src/sdk");

export const sdkScriptModules = [
  "runtime", "fs", "os", "http", "dialog", "window", "process", "secrets", "shortcut", "terminal", "tray",
  "help", "notification", "appbar", "icons", "theme", "view-api",
] as const;

// The page that runs an application's worker in the package's origin, its script, and the
// worker itself: served on every package's host, like the rest of the SDK.
const applicationSourceDir = resolve(uiRoot, "src/application");
export const sdkWorkerModules: Record<string, string> = {
  "application-worker-frame": resolve(applicationSourceDir, "application-worker-frame.ts"),
  "application-worker": resolve(applicationSourceDir, "ApplicationWorker.ts"),
};

const codiconDir = resolve(uiRoot, "node_modules/@vscode/codicons/dist");

// Output name and source of every file besides the script modules.
const copiedFiles: Record<string, string> = {
  "form.css": resolve(sdkSourceDir, "form.css"),
  "list.css": resolve(sdkSourceDir, "list.css"),
  "icons.css": resolve(codiconDir, "codicon.css"),
  "codicon.ttf": resolve(codiconDir, "codicon.ttf"),
  "application-worker.html": resolve(applicationSourceDir, "application-worker.html"),
};

export const sdkFileNames: readonly string[] = [
  ...sdkScriptModules.map((name) => `${name}.js`),
  ...Object.keys(sdkWorkerModules).map((name) => `${name}.js`),
  ...Object.keys(copiedFiles),
];

const copySuffix = "?copy-for=";

export function sdkModules(): Plugin {
  return {
    name: "vantrel:sdk-modules",
    apply: "build",
    enforce: "pre",
    async resolveId(source, importer) {
      if (!importer || !source.startsWith("./internal/")) return null;
      const resolved = await this.resolve(source, importer, { skipSelf: true });
      return resolved && `${resolved.id}${copySuffix}${basename(importer)}`;
    },
    load(id) {
      const at = id.indexOf(copySuffix);
      return at < 0 ? null : readFileSync(id.slice(0, at), "utf8");
    },
    generateBundle(_options, bundle) {
      for (const [fileName, path] of Object.entries(copiedFiles))
        this.emitFile({ type: "asset", fileName, source: readFileSync(path) });
      if (!readFileSync(copiedFiles["icons.css"], "utf8").includes('url("./codicon.ttf?'))
        this.error("the Codicon stylesheet no longer loads ./codicon.ttf with a version query");
      const written = Object.keys(bundle).sort();
      const expected = [...sdkFileNames].sort();
      if (written.join() !== expected.join())
        this.error(`the SDK build wrote ${written.join(", ")} instead of ${expected.join(", ")}`);
    },
  };
}
