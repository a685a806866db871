// Pushes the view theme to the host: once at the start of the shell and again whenever the theme
// or the focus state of the main window changes (the dark theme has separate colours for an
// unfocused window).
import { useEffect, useRef, useState } from "react";
import type { ViewTheme } from "../application/host_types";
import type { Theme } from "../theme/theme";
import { viewTheme } from "../theme/view_theme";

// The colours of the first push are read during the first render, while nothing of the shell is
// in the document yet, when the page's root already shows this theme and focus state: reading
// computed colours forces a style pass over the document, which over the whole shell would be
// the longest step between the first render and the readiness report of the hidden window.
function colorsBeforeCommit(theme: Theme, focused: boolean): ViewTheme | null {
  const root = document.documentElement;
  if (root.dataset.theme !== theme || root.dataset.windowFocused !== (focused ? "true" : "false")) return null;
  return viewTheme(root, theme);
}

export function useViewThemePush(push: (theme: ViewTheme) => void, theme: Theme, focused: boolean): void {
  const [early] = useState(() => colorsBeforeCommit(theme, focused));
  const first = useRef(early);
  useEffect(() => {
    const pushed = first.current ?? viewTheme(document.documentElement, theme);
    first.current = null;
    push(pushed);
  }, [push, theme, focused]);
}
