// @vitest-environment node
// The SDK build writes exactly the served files into sdk/ of the output folder: separate
// modules that share the runtime through "./runtime.js", and the Codicon set as published.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { build } from "vite";
import { sdkFileNames } from "../../build/sdk_modules";
import { uiRoot } from "../../build/out_dir";

const servedNames = [
  "runtime.js", "fs.js", "os.js", "http.js", "dialog.js", "window.js", "process.js", "secrets.js", "shortcut.js",
  "terminal.js", "tray.js", "help.js", "notification.js", "appbar.js", "icons.js", "theme.js", "view-api.js",
  "form.css", "list.css", "icons.css", "codicon.ttf",
  "application-worker.html", "application-worker-frame.js", "application-worker.js",
];

describe("SDK build", () => {
  const outDir = mkdtempSync(join(tmpdir(), "vantrel-sdk-"));
  const sdkDir = join(outDir, "sdk");
  const text = (name: string) => readFileSync(join(sdkDir, name), "utf8");
  const codicons = resolve(uiRoot, "node_modules/@vscode/codicons/dist");

  beforeAll(async () => {
    const previous = process.env.VANTREL_UI_OUT_DIR;
    process.env.VANTREL_UI_OUT_DIR = outDir;
    try {
      await build({ configFile: resolve(uiRoot, "vite.sdk.config.ts"), logLevel: "silent" });
    } finally {
      if (previous === undefined) delete process.env.VANTREL_UI_OUT_DIR;
      else process.env.VANTREL_UI_OUT_DIR = previous;
    }
  });

  afterAll(() => rmSync(outDir, { recursive: true, force: true }));

  it("writes the 24 served files and nothing else", () => {
    expect(readdirSync(sdkDir).sort()).toEqual([...servedNames].sort());
    expect([...sdkFileNames].sort()).toEqual([...servedNames].sort());
  });

  it("keeps each module separate, importing only its siblings by relative name", () => {
    for (const name of servedNames.filter((file) => file.endsWith(".js"))) {
      const imports = [...text(name).matchAll(/^import .* from "([^"]+)";$/gm)].map((match) => match[1]);
      const alone = ["runtime.js", "icons.js", "theme.js", "application-worker.js", "application-worker-frame.js"];
      const expected = alone.includes(name) ? [] : name === "view-api.js" ? ["./theme.js"] : ["./runtime.js"];
      expect(imports, name).toEqual(expected);
    }
    expect(text("window.js")).toMatch(/applicationWindow as window/);
  });

  it("serves the published Codicon stylesheet and font, the font with a version query", () => {
    expect(text("icons.css")).toBe(readFileSync(join(codicons, "codicon.css"), "utf8"));
    expect(text("icons.css")).toMatch(/url\("\.\/codicon\.ttf\?[0-9a-f]+"\)/);
    expect(readFileSync(join(sdkDir, "codicon.ttf")).equals(readFileSync(join(codicons, "codicon.ttf")))).toBe(true);
    expect(text("list.css")).toMatch(/^@import url\("\/sdk\/icons\.css"\);$/m);
  });
});
