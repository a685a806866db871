// @vitest-environment node
// The icon font "Mirandel", made at build time by fontTools: its four forms, its classes and
// code points, the logo glyph and the nine white product marks of the carousel.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { fontPython, iconFontDemo, iconFontStylesheet, makeIconFont } from "../../build/client_icon_font";

const made = makeIconFont();
const codeOf = (name: string) => made.glyphs.find((g) => g.name === name)?.code;

// What fontTools reads back from one form of the font.
function inspect(form: string): { cmap: Record<string, string>; widths: Record<string, number>; colr: Record<string, [string, number][]>; palette: number[][]; cff: boolean } {
  const script = `
import io, json, sys
from fontTools.ttLib import TTFont
font = TTFont(io.BytesIO(sys.stdin.buffer.read()))
cmap = {"%04x" % code: name for code, name in font.getBestCmap().items()}
widths = {name: font["hmtx"][name][0] for name in font.getGlyphOrder()}
colr = {base: [(layer.name, layer.colorID) for layer in layers] for base, layers in font["COLR"].ColorLayers.items()}
palette = [[c.red, c.green, c.blue, c.alpha] for c in font["CPAL"].palettes[0]]
print(json.dumps({"cmap": cmap, "widths": widths, "colr": colr, "palette": palette, "cff": "CFF " in font}))
`;
  return JSON.parse(execFileSync(fontPython, ["-c", script], { input: made.fonts[form as "ttf"] }).toString());
}

describe("Mirandel", () => {
  it("puts every glyph class within U+E900 to U+F019", () => {
    expect(made.glyphs.length).toBeGreaterThan(400);
    for (const { code } of made.glyphs) {
      const value = parseInt(code, 16);
      expect(value).toBeGreaterThanOrEqual(0xe900);
      expect(value).toBeLessThanOrEqual(0xf019);
    }
    expect(codeOf("vantrel")).toBe("efce");
  });

  it.each(["ttf", "otf", "woff", "woff2"])("%s: the logo glyph and nine white product marks, the eighth wider", (form) => {
    const font = inspect(form);
    expect(font.cff).toBe(form === "otf");
    expect(font.cmap["efce"]).toBe("vantrel");
    const marks = ["github", "azure", "azure-devops", "python", "ruby", "terminal-debian", "terminal-ubuntu", "terminal-linux", "vscode"];
    const glyphs = marks.map((mark) => font.cmap[codeOf(`mark-${mark}`)!]);
    expect(new Set(glyphs).size).toBe(9);
    marks.forEach((mark, i) => {
      const code = parseInt(codeOf(`mark-${mark}`)!, 16);
      expect(code).toBeGreaterThanOrEqual(0xf001);
      expect(code).toBeLessThanOrEqual(0xf019);
      // A colour glyph whose layers are all white.
      for (const [, colour] of font.colr[glyphs[i]]) expect(font.palette[colour]).toEqual([255, 255, 255, 255]);
    });
    const widths = glyphs.map((glyph) => font.widths[glyph]);
    expect(widths[7]).toBeGreaterThan(Math.max(...widths.filter((_, i) => i !== 7)));
  });

  it("writes the logo as a glyph class, not a mask, and a demo of every class", () => {
    const css = iconFontStylesheet(made.fonts.ttf, made.glyphs);
    expect(css).toContain('.mj-vantrel::before {\n  content: "\\efce";\n}');
    expect(css).not.toContain("mask");
    expect(css).toContain(`data:font/ttf;base64,${made.fonts.ttf.toString("base64")}`);
    const demo = iconFontDemo(made.glyphs);
    for (const { name } of made.glyphs) expect(demo).toContain(`class="mj-${name}"`);
  });

  it("is what the splash page's carousel names", () => {
    const splash = readFileSync(resolve(__dirname, "../../client/public/splash.html"), "utf8");
    const items = [...splash.matchAll(/class="item (mj-[a-z-]+)"/g)].map((m) => m[1].slice(3));
    expect(items).toHaveLength(9);
    for (const item of items) expect(item.startsWith("mark-") && codeOf(item)).toBeTruthy();
  });
});
