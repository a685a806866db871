import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { viewTheme } from "../../src/theme/view_theme";

const root = document.documentElement;

beforeAll(() => {
  const tokens = document.createElement("style");
  tokens.textContent = readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), "../../src/theme/tokens.css"), "utf8");
  document.head.appendChild(tokens);
});

describe("view theme", () => {
  it.each([
    ["dark", "true", { "--vantrel-background": "#26292c", "--vantrel-foreground": "#f8f8f2", "--vantrel-surface-hover": "#3a3d40" }],
    ["dark", "false", { "--vantrel-background": "#202325", "--vantrel-foreground": "#f8f8f2", "--vantrel-surface-hover": "#303336" }],
    ["light", "true", { "--vantrel-background": "#fff", "--vantrel-foreground": "#24292f", "--vantrel-surface-hover": "#e6e6e6" }],
    ["light", "false", { "--vantrel-background": "#fff", "--vantrel-foreground": "#24292f", "--vantrel-surface-hover": "#e6e6e6" }],
  ] as const)("in the %s theme with focus %s takes the root's current colours", (mode, focused, expected) => {
    root.dataset.theme = mode;
    root.dataset.windowFocused = focused;

    const theme = viewTheme(root, mode);

    expect(theme.mode).toBe(mode);
    expect(Object.keys(theme.variables)).toHaveLength(13);
    expect(theme.variables).toMatchObject(expected);
    expect(theme.variables["--vantrel-font-monospace"]).toBe('"Cascadia Mono", Consolas, "Courier New", monospace');
  });
});
