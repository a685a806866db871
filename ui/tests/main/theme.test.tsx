import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { THEME_STORAGE_KEY } from "../../src/theme/theme";
import { viewTheme } from "../../src/theme/view_theme";
import { cleanUpShells, flush, renderShell } from "./shell_fixture";

const root = document.documentElement;

beforeAll(() => {
  const tokens = document.createElement("style");
  tokens.textContent = readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), "../../src/theme/tokens.css"), "utf8");
  document.head.appendChild(tokens);
});
afterEach(cleanUpShells);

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

describe("shell theme", () => {
  it("a stored value other than light starts dark and is overwritten", async () => {
    localStorage.setItem(THEME_STORAGE_KEY, "");
    await renderShell();

    expect(root.dataset.theme).toBe("dark");
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe("dark");
  });

  it("the theme button toggles and stores the theme and pushes it to the views", async () => {
    localStorage.setItem(THEME_STORAGE_KEY, "light");
    const shell = await renderShell();
    const button = shell.element.querySelector<HTMLButtonElement>('.status-bar button[title^="Switch to"]')!;
    expect(button.title).toBe("Switch to dark theme");

    await flush(() => button.click());

    expect(root.dataset.theme).toBe("dark");
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe("dark");
    expect(button.title).toBe("Switch to light theme");
    expect(shell.host.themes.map((theme) => theme.mode)).toEqual(["light", "dark"]);
  });

  it("follows a theme change made by another page", async () => {
    const shell = await renderShell();

    await flush(() => {
      window.dispatchEvent(new StorageEvent("storage", { key: THEME_STORAGE_KEY, newValue: "light" }));
    });

    expect(root.dataset.theme).toBe("light");
    expect(shell.host.themes.at(-1)!.mode).toBe("light");
  });

  // The page sets the root's theme and focus state before the first render (the colours of the
  // first push are then read before the shell is in the document); a root that shows another
  // state must not lend its colours to the first push.
  it.each([
    ["already shows the stored theme", "light"],
    ["still shows another theme", "dark"],
  ] as const)("the first push carries the stored theme's colours when the root %s", async (_, shown) => {
    localStorage.setItem(THEME_STORAGE_KEY, "light");
    root.dataset.theme = shown;
    root.dataset.windowFocused = document.hasFocus() ? "true" : "false";

    const shell = await renderShell();

    expect(shell.host.themes[0].mode).toBe("light");
    expect(shell.host.themes[0].variables["--vantrel-background"]).toBe("#fff");
    expect(shell.host.themes[0].variables["--vantrel-foreground"]).toBe("#24292f");
  });

  it("sends unfocused colours to the views when the window loses the focus", async () => {
    localStorage.setItem(THEME_STORAGE_KEY, "dark");
    const shell = await renderShell();

    await flush(() => {
      window.dispatchEvent(new FocusEvent("blur"));
    });
    expect(root.dataset.windowFocused).toBe("false");
    expect(shell.host.themes.at(-1)!.variables["--vantrel-background"]).toBe("#202325");

    await flush(() => {
      window.dispatchEvent(new FocusEvent("focus"));
    });
    expect(root.dataset.windowFocused).toBe("true");
    expect(shell.host.themes.at(-1)!.variables["--vantrel-background"]).toBe("#26292c");
  });
});
