// The theme and the window focus of a page of the main bundle, as React state published on the
// document root.
import { useCallback, useEffect, useLayoutEffect, useState } from "react";
import { currentWindow } from "../vantrel";
import { applyTheme, applyWindowFocus, parseTheme, storedTheme, THEME_STORAGE_KEY, type Theme } from "./theme";

export interface ShellTheme {
  theme: Theme;
  toggleTheme(): void;
}

// Follows the stored theme, also when another page of the same origin changes it.
export function useShellTheme(): ShellTheme {
  const [theme, setTheme] = useState<Theme>(() => storedTheme(localStorage));

  useLayoutEffect(() => applyTheme(document.documentElement, localStorage, theme), [theme]);

  useEffect(() => {
    const changed = (event: StorageEvent) => {
      if (event.key === THEME_STORAGE_KEY) setTheme(parseTheme(event.newValue));
    };
    window.addEventListener("storage", changed);
    return () => window.removeEventListener("storage", changed);
  }, []);

  const toggleTheme = useCallback(() => setTheme((current) => (current === "dark" ? "light" : "dark")), []);
  return { theme, toggleTheme };
}

// Whether the window that holds the page has the focus. Inside the shell the window answers
// first; its focus changes reach the page as the page's own focus and blur events.
export function useWindowFocus(): boolean {
  const [focused, setFocused] = useState(() => document.hasFocus());

  useLayoutEffect(() => applyWindowFocus(document.documentElement, focused), [focused]);

  useEffect(() => {
    let stopped = false;
    // A change seen before the window's answer arrives is newer than that answer.
    let changed = false;
    currentWindow()
      ?.isFocused()
      .then(
        (value) => {
          if (!stopped && !changed) setFocused(value);
        },
        (error: unknown) => {
          if (!stopped) console.error("Could not read the window focus state", error);
        },
      );
    const follow = (value: boolean) => {
      changed = true;
      if (!stopped) setFocused(value);
    };
    const gained = () => follow(true);
    const lost = () => follow(false);
    window.addEventListener("focus", gained);
    window.addEventListener("blur", lost);
    return () => {
      stopped = true;
      window.removeEventListener("focus", gained);
      window.removeEventListener("blur", lost);
    };
  }, []);

  return focused;
}
