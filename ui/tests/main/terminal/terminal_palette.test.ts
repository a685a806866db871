import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { terminalPalette } from "../../../src/main/terminal/terminal_palette";

const root = document.documentElement;

beforeAll(() => {
  const tokens = document.createElement("style");
  tokens.textContent = readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), "../../../src/theme/tokens.css"), "utf8");
  document.head.appendChild(tokens);
});
afterEach(() => {
  delete root.dataset.theme;
  delete root.dataset.windowFocused;
});

describe("terminal palette", () => {
  it.each([
    ["dark", "true", { background: "#26292c", foreground: "#f8f8f2", selectionBackground: "#49483e" }],
    ["dark", "false", { background: "#202325", foreground: "#f8f8f2", selectionBackground: "#49483e" }],
    ["light", "true", { background: "#fff", foreground: "#24292f", selectionBackground: "#dbeafe" }],
  ] as const)("in the %s theme (focused %s) takes the surface, text and selection tokens", (theme, focused, expected) => {
    root.dataset.theme = theme;
    root.dataset.windowFocused = focused;

    expect(terminalPalette(root)).toMatchObject(expected);
  });

  it("the cursor is the accent, read trimmed", () => {
    root.style.setProperty("--accent", " #2490ff ");
    const palette = terminalPalette(root);
    root.style.removeProperty("--accent");

    expect(palette.cursor).toBe("#2490ff");
  });
});
