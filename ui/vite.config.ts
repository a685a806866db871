// The main window's page (index.html) with its bundle, style sheet, application worker, icon
// font and logo under /assets/. The splash page is built on its own (vite.splash.config.ts).
import react from "@vitejs/plugin-react";
import { resolve } from "node:path";
import { configDefaults, defineConfig } from "vitest/config";
import { outDir, uiRoot } from "./build/out_dir";

export default defineConfig({
  root: uiRoot,
  base: "/",
  plugins: [react()],
  build: {
    outDir: outDir(),
    emptyOutDir: true,
    // Every asset is a file of its own under /assets/, never a data: URL.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: { input: { index: resolve(uiRoot, "index.html") } },
  },
  worker: { format: "es" },
  test: {
    environment: "jsdom",
    include: ["tests/**/*.test.{ts,tsx}"],
    // The page tests in a real browser have their own configuration (vitest.browser.config.ts).
    exclude: [...configDefaults.exclude, "tests/browser/**"],
    setupFiles: ["tests/jsdom_canvas.ts"],
    restoreMocks: true,
  },
});
