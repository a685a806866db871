// The colours that application views and windows take from the shell, read from the document
// root's computed style at the moment they are sent, so that references between tokens are
// resolved and the unfocused colours apply while the window is unfocused.
import type { ViewTheme } from "../application/host_types";
import type { Theme } from "./theme";

const VIEW_VARIABLES: readonly (readonly [string, string])[] = [
  ["--vantrel-font-family", "--font-ui"],
  ["--vantrel-font-monospace", "--font-monospace"],
  ["--vantrel-background", "--surface-app"],
  ["--vantrel-foreground", "--text"],
  ["--vantrel-muted", "--text-muted"],
  ["--vantrel-accent", "--accent"],
  ["--vantrel-danger", "--danger"],
  ["--vantrel-border", "--border"],
  ["--vantrel-surface", "--surface-app"],
  ["--vantrel-surface-hover", "--surface-hover"],
  ["--scrollbar-track", "--scrollbar-track"],
  ["--scrollbar-thumb", "--scrollbar-thumb"],
  ["--scrollbar-thumb-hover", "--scrollbar-thumb-hover"],
];

export function viewTheme(root: HTMLElement, mode: Theme): ViewTheme {
  const style = getComputedStyle(root);
  const variables: Record<string, string> = {};
  for (const [variable, token] of VIEW_VARIABLES) variables[variable] = style.getPropertyValue(token).trim();
  return { mode, variables };
}
