// Follows the environment's theme in a package page. The environment loads this module into
// every HTML page it serves: when the main window connects a view frame, the page takes the
// theme of the connect message and every later theme message on the view's port. Only the main
// window's page connects a view: another package's page that frames this one sets no theme.
import { fromMainPage } from "./internal/main_page.js";

export interface Theme {
  mode: "dark" | "light";
  variables?: Record<string, unknown>;
}

const connectType = "vantrel.view.connect";
const knownPorts = new WeakSet<MessagePort>();

// Puts the mode and the theme's custom properties on the root element; a theme without a known
// mode changes nothing.
export function applyTheme(theme: unknown): void {
  const { mode, variables } = (theme ?? {}) as Partial<Theme>;
  if (mode !== "dark" && mode !== "light") return;
  const root = document.documentElement;
  root.dataset.theme = mode;
  root.style.colorScheme = mode;
  for (const [name, value] of Object.entries(variables ?? {}))
    if (name.startsWith("--") && typeof value === "string") root.style.setProperty(name, value);
}

function followPort(port: MessagePort): void {
  if (knownPorts.has(port)) return;
  knownPorts.add(port);
  port.addEventListener("message", (event: MessageEvent) => {
    if (event.data?.type === "theme") applyTheme(event.data.theme);
  });
  port.start();
}

window.addEventListener("message", (event: MessageEvent) => {
  if (!fromMainPage(event) || event.data?.type !== connectType) return;
  applyTheme(event.data.theme);
  const port = event.ports[0];
  if (port) followPort(port);
});
