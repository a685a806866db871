// Builds the main window's page and the SDK into a folder of their own for the browser tests,
// so that the pages under test are those of the sources as they are now.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build } from "vite";
import type { TestProject } from "vitest/node";
import { uiRoot } from "../../build/out_dir";

declare module "vitest" {
  export interface ProvidedContext {
    pagesDir: string;
  }
}

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const pagesDir = await mkdtemp(join(tmpdir(), "vantrel-browser-pages-"));
  const before = process.env.VANTREL_UI_OUT_DIR;
  process.env.VANTREL_UI_OUT_DIR = pagesDir;
  try {
    for (const config of ["vite.config.ts", "vite.sdk.config.ts"]) {
      await build({ configFile: resolve(uiRoot, config), logLevel: "warn", build: { chunkSizeWarningLimit: 4096 } });
    }
  } finally {
    if (before === undefined) delete process.env.VANTREL_UI_OUT_DIR;
    else process.env.VANTREL_UI_OUT_DIR = before;
  }
  project.provide("pagesDir", pagesDir);
  return () => rm(pagesDir, { recursive: true, force: true });
}
