// The icon font of vantrel-client's pages under /mj-icons/: the family "Mirandel", made at build
// time from the Codicon font by mirandel_font.py (fontTools) in its four forms, "fonts/Mirandel"
// ".ttf", ".otf", ".woff" and ".woff2". fonts.css carries the TrueType font itself as a data
// address, a general rule for "mj" and every "mj-" class, and one "mj-<name>" class per glyph,
// all within U+E900 to U+F019: the Codicon glyphs from U+E900 on, the logo glyph "mj-vantrel" at
// U+EFCE, and the nine white product marks of the carousel ("mj-mark-<name>") from U+F001 on.
// demo.html shows every glyph with its class and code point.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { Plugin } from "vite";
import { uiRoot } from "./out_dir";

const codiconDir = resolve(uiRoot, "node_modules/@vscode/codicons/dist");
const fontScript = resolve(uiRoot, "build/mirandel_font.py");
export const fontForms = ["ttf", "otf", "woff", "woff2"] as const;
// Debian's Python, where python3-fonttools and python3-brotli are installed (scripts/setup);
// a python3 of its own earlier on PATH may lack them.
export const fontPython = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";

export interface GlyphClass {
  name: string;
  code: string; // lower-case hexadecimal, "efce"
}

export function iconFontStylesheet(font: Buffer, glyphs: GlyphClass[]): string {
  const rules = [
    `@font-face {\n  font-family: "Mirandel";\n  src: url("data:font/ttf;base64,${font.toString("base64")}") format("truetype");\n` +
      `  font-weight: normal;\n  font-style: normal;\n  font-display: block;\n}`,
    `.mj, [class^="mj-"], [class*=" mj-"] {\n  font-family: "Mirandel" !important;\n  font-style: normal;\n` +
      `  font-weight: normal;\n  font-variant: normal;\n  text-transform: none;\n  line-height: 1;\n` +
      `  -webkit-font-smoothing: antialiased;\n}`,
  ];
  for (const { name, code } of glyphs) rules.push(`.mj-${name}::before {\n  content: "\\${code}";\n}`);
  return rules.join("\n") + "\n";
}

export function iconFontDemo(glyphs: GlyphClass[]): string {
  const cells = glyphs
    .map(
      ({ name, code }) =>
        `<div class="${name.startsWith("mark-") ? "glyph mark" : "glyph"}"><span class="mj-${name}"></span><code>mj-${name}</code><code>U+${code.toUpperCase()}</code></div>`,
    )
    .join("\n");
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="UTF-8" />
<title>Mirandel glyphs</title>
<link rel="stylesheet" href="fonts.css" />
<style>
  body { font-family: sans-serif; margin: 20px; }
  .glyphs { display: grid; grid-template-columns: repeat(auto-fill, minmax(180px, 1fr)); gap: 8px; }
  .glyph { display: flex; flex-direction: column; align-items: center; padding: 8px; border: 1px solid #ddd; }
  .glyph span { font-size: 32px; margin-bottom: 6px; }
  .glyph.mark { background: #1965b3; color: #ffffff; }
</style>
</head>
<body>
<h1>Mirandel: ${glyphs.length} glyph classes</h1>
<div class="glyphs">
${cells}
</div>
</body>
</html>
`;
}

const readme = `# mj-icons

The icon font of the client's pages, family "Mirandel", in four forms (\`fonts/Mirandel.ttf\`,
\`.otf\`, \`.woff\`, \`.woff2\`), made at build time from the Codicon font. \`fonts.css\` holds the
font and one class per glyph: \`mj-<name>\` puts the glyph in front of the element's content.
\`mj-vantrel\` (U+EFCE) is the product mark; \`mj-mark-<name>\` (U+F001 on) are the white product
marks of the splash carousel. \`demo.html\` shows them all.
`;

// Runs mirandel_font.py into a folder of its own and reads what it made.
export function makeIconFont(): { fonts: Record<(typeof fontForms)[number], Buffer>; glyphs: GlyphClass[] } {
  const out = mkdtempSync(join(tmpdir(), "mirandel-"));
  try {
    execFileSync(
      fontPython,
      [fontScript, resolve(codiconDir, "codicon.ttf"), resolve(codiconDir, "codicon.csv"), out],
      { stdio: ["ignore", "inherit", "inherit"] },
    );
    const fonts = Object.fromEntries(
      fontForms.map((form) => [form, readFileSync(join(out, `Mirandel.${form}`))]),
    ) as Record<(typeof fontForms)[number], Buffer>;
    const glyphs = JSON.parse(readFileSync(join(out, "glyphs.json"), "utf8")) as GlyphClass[];
    return { fonts, glyphs };
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

export function clientIconFont(): Plugin {
  return {
    name: "vantrel:client-icon-font",
    apply: "build",
    generateBundle() {
      const { fonts, glyphs } = makeIconFont();
      if (glyphs.length < 100) this.error("the icon font has too few glyphs; has the Codicon table changed?");
      this.emitFile({ type: "asset", fileName: "mj-icons/fonts.css", source: iconFontStylesheet(fonts.ttf, glyphs) });
      for (const form of fontForms)
        this.emitFile({ type: "asset", fileName: `mj-icons/fonts/Mirandel.${form}`, source: fonts[form] });
      this.emitFile({ type: "asset", fileName: "mj-icons/demo.html", source: iconFontDemo(glyphs) });
      this.emitFile({ type: "asset", fileName: "mj-icons/Readme.md", source: readme });
    },
  };
}
