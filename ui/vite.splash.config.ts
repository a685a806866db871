// The splash page: one document with its style and script inline, loading nothing else. Runs
// after the main build and adds splash.html to its output.
import { resolve } from "node:path";
import { defineConfig } from "vite";
import { inlinePage } from "./build/inline_page";
import { outDir, uiRoot } from "./build/out_dir";

export default defineConfig({
  root: uiRoot,
  base: "/",
  plugins: [inlinePage()],
  build: {
    outDir: outDir(),
    emptyOutDir: false,
    modulePreload: { polyfill: false },
    cssCodeSplit: false,
    rollupOptions: { input: { splash: resolve(uiRoot, "splash.html") } },
  },
});
