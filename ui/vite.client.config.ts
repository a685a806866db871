// vantrel-client's pages, a page set of their own (built after vantrel's, into its own
// folder): the splash page and its stylesheet, copied as they are from client/public/; its two
// scripts, each one file under a fixed name that imports nothing (main.js fills the bottom bar,
// splash.js keeps the context menu away); and the icon font under /mj-icons/. The page for a
// server address that is not http or https is built next (vite.client-error.config.ts).
import { resolve } from "node:path";
import { defineConfig } from "vite";
import { clientIconFont } from "./build/client_icon_font";
import { clientOutDir, uiRoot } from "./build/out_dir";

const scripts = { main: "src/client/main.ts", splash: "src/client/splash.ts" };

export default defineConfig({
  root: uiRoot,
  base: "/",
  publicDir: resolve(uiRoot, "client/public"),
  plugins: [
    clientIconFont(),
    {
      name: "vantrel:client-scripts-stand-alone",
      apply: "build",
      generateBundle(_options, bundle) {
        for (const chunk of Object.values(bundle))
          if (chunk.type === "chunk" && (!chunk.isEntry || chunk.imports.length || chunk.dynamicImports.length))
            this.error(`${chunk.fileName} is not a stand-alone script`);
      },
    },
  ],
  build: {
    outDir: clientOutDir(),
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: Object.fromEntries(Object.entries(scripts).map(([name, path]) => [name, resolve(uiRoot, path)])),
      output: { format: "es", entryFileNames: "[name].js" },
    },
  },
});
