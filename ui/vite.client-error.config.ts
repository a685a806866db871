// The page that vantrel-client shows for a server address that is not http or https: one
// document with its script inline, added to the client's page set.
import { resolve } from "node:path";
import { defineConfig } from "vite";
import { inlinePage } from "./build/inline_page";
import { clientOutDir, uiRoot } from "./build/out_dir";

export default defineConfig({
  root: resolve(uiRoot, "client"),
  base: "/",
  publicDir: false,
  plugins: [inlinePage()],
  build: {
    outDir: clientOutDir(),
    emptyOutDir: false,
    modulePreload: { polyfill: false },
    rollupOptions: { input: { "unsupported-server": resolve(uiRoot, "client/unsupported-server.html") } },
  },
});
