// The SDK under /sdk/ (build/sdk_modules.ts). Runs after the main build, which empties the
// output folder, and writes its sdk/ folder.
import { resolve } from "node:path";
import { defineConfig } from "vite";
import { outDir, uiRoot } from "./build/out_dir";
import { sdkModules, sdkScriptModules, sdkSourceDir, sdkWorkerModules } from "./build/sdk_modules";

export default defineConfig({
  root: uiRoot,
  publicDir: false,
  plugins: [sdkModules()],
  build: {
    outDir: resolve(outDir(), "sdk"),
    emptyOutDir: false,
    target: "es2022",
    // Application developers read these modules; they stay as written.
    minify: false,
    lib: {
      entry: {
        ...Object.fromEntries(sdkScriptModules.map((name) => [name, resolve(sdkSourceDir, `${name}.ts`)])),
        ...sdkWorkerModules,
      },
      formats: ["es"],
      fileName: (_format, name) => `${name}.js`,
    },
  },
});
