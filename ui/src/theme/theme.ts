// The shell theme: "dark" or "light", kept in local storage and published on the document root
// as data-theme (with the colour scheme) and data-window-focused.

export type Theme = "dark" | "light";

export const THEME_STORAGE_KEY = "vantrel.shell.theme";

// A stored "light" means light; anything else, or nothing, means dark.
export function parseTheme(value: string | null | undefined): Theme {
  return value === "light" ? "light" : "dark";
}

export function storedTheme(storage: Storage): Theme {
  return parseTheme(storage.getItem(THEME_STORAGE_KEY));
}

export function applyTheme(root: HTMLElement, storage: Storage, theme: Theme): void {
  root.dataset.theme = theme;
  root.style.colorScheme = theme;
  storage.setItem(THEME_STORAGE_KEY, theme);
}

export function applyWindowFocus(root: HTMLElement, focused: boolean): void {
  root.dataset.windowFocused = focused ? "true" : "false";
}
