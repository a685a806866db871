// The terminal's colours: the surface, text, cursor and selection follow the shell's current
// tokens; the sixteen ANSI colours are fixed.
import type { ITheme } from "@xterm/xterm";

const ANSI_COLOURS = {
  black: "#000000",
  brightBlack: "#666666",
  red: "#cd3131",
  brightRed: "#f14c4c",
  green: "#0dbc79",
  brightGreen: "#23d18b",
  yellow: "#e5e510",
  brightYellow: "#f5f543",
  blue: "#2472c8",
  brightBlue: "#3b8eea",
  magenta: "#bc3fbc",
  brightMagenta: "#d670d6",
  cyan: "#11a8cd",
  brightCyan: "#29b8db",
  white: "#e5e5e5",
  brightWhite: "#e5e5e5",
} as const;

export type TerminalPalette = ITheme;

// Read from the root's computed style, so references between tokens are resolved and the
// colours of the current theme apply.
export function terminalPalette(root: Element): TerminalPalette {
  const style = getComputedStyle(root);
  const token = (name: string) => style.getPropertyValue(name).trim();
  return {
    background: token("--surface-app"),
    foreground: token("--text"),
    cursor: token("--accent"),
    selectionBackground: token("--surface-selected"),
    ...ANSI_COLOURS,
  };
}
