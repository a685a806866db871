// The icon font of vantrel-client's pages under /mj-icons/: the family "Mirandel", made from the
// glyphs of the Codicon font. fonts.css carries the font itself as a data address, a general
// rule for "mj" and every "mj-" class, and one "mj-<name>" class per glyph; the logo glyph
// "mj-vantrel" is the product mark, drawn in the text colour.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import type { Plugin } from "vite";
import { uiRoot } from "./out_dir";

const codiconDir = resolve(uiRoot, "node_modules/@vscode/codicons/dist");

// The product mark of src/main/ProductMark.tsx, as a mask.
const productMark =
  "data:image/svg+xml," +
  encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M2 4h5.2L12 15.4 16.8 4H22l-7.6 16h-4.8z"/></svg>',
  );

// name -> code point, from the Codicon table ("short_name,character,unicode").
export function glyphTable(csv: string): Map<string, string> {
  const glyphs = new Map<string, string>();
  for (const line of csv.split("\n").slice(1)) {
    const fields = line.trim().split(",");
    const [name, code] = [fields[0], fields[fields.length - 1]];
    if (name && /^[0-9A-Fa-f]{4,5}$/.test(code)) glyphs.set(name, code.toLowerCase());
  }
  return glyphs;
}

export function iconFontStylesheet(font: Buffer, glyphs: Map<string, string>): string {
  const rules = [
    `@font-face {\n  font-family: "Mirandel";\n  src: url("data:font/ttf;base64,${font.toString("base64")}") format("truetype");\n` +
      `  font-weight: normal;\n  font-style: normal;\n  font-display: block;\n}`,
    `.mj, [class^="mj-"], [class*=" mj-"] {\n  font-family: "Mirandel" !important;\n  font-style: normal;\n` +
      `  font-weight: normal;\n  font-variant: normal;\n  text-transform: none;\n  line-height: 1;\n` +
      `  -webkit-font-smoothing: antialiased;\n}`,
    `.mj-vantrel::before {\n  content: "";\n  display: inline-block;\n  width: 1em;\n  height: 1em;\n` +
      `  background-color: currentColor;\n  -webkit-mask: url("${productMark}") center / contain no-repeat;\n` +
      `  mask: url("${productMark}") center / contain no-repeat;\n}`,
  ];
  for (const [name, code] of glyphs) rules.push(`.mj-${name}::before {\n  content: "\\${code}";\n}`);
  return rules.join("\n") + "\n";
}

const readme = `# mj-icons

The icon font of the client's pages, family "Mirandel". \`fonts.css\` holds the font and one
class per glyph: \`mj-<name>\` puts the glyph in front of the element's content. The glyphs are
those of the Codicon font (\`fonts/Mirandel.ttf\`); \`mj-vantrel\` is the product mark.
`;

export function clientIconFont(): Plugin {
  return {
    name: "vantrel:client-icon-font",
    apply: "build",
    generateBundle() {
      const font = readFileSync(resolve(codiconDir, "codicon.ttf"));
      const glyphs = glyphTable(readFileSync(resolve(codiconDir, "codicon.csv"), "utf8"));
      if (glyphs.size < 100) this.error("the Codicon table lists too few glyphs; has its format changed?");
      this.emitFile({ type: "asset", fileName: "mj-icons/fonts.css", source: iconFontStylesheet(font, glyphs) });
      this.emitFile({ type: "asset", fileName: "mj-icons/fonts/Mirandel.ttf", source: font });
      this.emitFile({ type: "asset", fileName: "mj-icons/Readme.md", source: readme });
    },
  };
}
