import { beforeEach, describe, expect, it } from "vitest";
import { applyTheme, applyWindowFocus, parseTheme, storedTheme, THEME_STORAGE_KEY } from "../src/theme/theme";

describe("shell theme", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ["light", "light"],
    ["dark", "dark"],
    ["", "dark"],
    ["Light", "dark"],
    [null, "dark"],
  ] as const)("stored %j means %s", (stored, theme) => {
    expect(parseTheme(stored)).toBe(theme);
  });

  it("publishes the theme on the root and writes it back", () => {
    localStorage.setItem(THEME_STORAGE_KEY, "");
    const root = document.documentElement;

    applyTheme(root, localStorage, storedTheme(localStorage));
    applyWindowFocus(root, false);

    expect(root.getAttribute("data-theme")).toBe("dark");
    expect(root.style.colorScheme).toBe("dark");
    expect(root.getAttribute("data-window-focused")).toBe("false");
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe("dark");
  });
});
