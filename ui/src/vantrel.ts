// The one way our pages reach the native side: the page interface that the shell injects as
// `window.__VANTREL__` into the top frame of its own pages, ahead of the page's scripts.
// In a plain browser the object is absent: calls reject with PageInterfaceMissing and
// `insideShell()` is false, so the pages can still render there.

export interface ShellEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type Unlisten = () => void;

export interface CurrentWindow {
  label: string;
  close(): Promise<void>;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  startDragging(): Promise<void>;
  isFocused(): Promise<boolean>;
  isMaximized(): Promise<boolean>;
  isResizable(): Promise<boolean>;
  title(): Promise<string>;
}

export interface CurrentWebview {
  label: string;
}

export interface PopupMenuItem {
  id: string;
  text: string;
  enabled?: boolean;
}

// The page's native pop-up menus; a menu belongs to the page that made it.
export interface PageMenus {
  create(items: PopupMenuItem[]): Promise<number>;
  setEnabled(menuId: number, itemId: string, enabled: boolean): Promise<void>;
  popup(menuId: number, x: number, y: number): Promise<string | null>;
  release(menuId: number): Promise<void>;
}

export interface PageInterface {
  core: {
    // Resolves with the reply's JSON; rejects with the command's error text.
    invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  };
  event: {
    listen(name: string, handler: (event: ShellEvent) => void): Promise<Unlisten>;
    emit(name: string, payload?: unknown): Promise<void>;
    emitTo(label: string, name: string, payload?: unknown): Promise<void>;
  };
  window: { getCurrentWindow(): CurrentWindow };
  webview: { getCurrentWebview(): CurrentWebview };
  app: { getVersion(): Promise<string> };
  menu: PageMenus;
}

declare global {
  interface Window {
    __VANTREL__?: PageInterface;
  }
}

export class PageInterfaceMissing extends Error {
  constructor() {
    super("the page is not running inside Vantrel");
  }
}

export function pageInterface(): PageInterface | undefined {
  return typeof window === "undefined" ? undefined : window.__VANTREL__;
}

export function insideShell(): boolean {
  return pageInterface() !== undefined;
}

function required(): PageInterface {
  const api = pageInterface();
  if (!api) throw new PageInterfaceMissing();
  return api;
}

// The rejection is passed on unchanged: command failures are shown with their own text.
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return (await required().core.invoke(command, args)) as T;
}

export async function listen<T = unknown>(name: string, handler: (event: ShellEvent<T>) => void): Promise<Unlisten> {
  return required().event.listen(name, handler as (event: ShellEvent) => void);
}

export async function emit(name: string, payload?: unknown): Promise<void> {
  return required().event.emit(name, payload);
}

export async function emitTo(label: string, name: string, payload?: unknown): Promise<void> {
  return required().event.emitTo(label, name, payload);
}

export function currentWindow(): CurrentWindow | undefined {
  return pageInterface()?.window.getCurrentWindow();
}

// The label of the webview that runs this page; undefined outside the shell.
export function currentWebviewLabel(): string | undefined {
  return pageInterface()?.webview.getCurrentWebview().label;
}

export async function appVersion(): Promise<string> {
  return required().app.getVersion();
}

// A native pop-up menu of these items (enabled unless they say otherwise); resolves with its id.
export async function createPopupMenu(items: PopupMenuItem[]): Promise<number> {
  return required().menu.create(items);
}

export async function setPopupMenuItemEnabled(menuId: number, itemId: string, enabled: boolean): Promise<void> {
  return required().menu.setEnabled(menuId, itemId, enabled);
}

// Shows it at (x, y) of the current window in logical coordinates; resolves with the chosen item's id, or null.
export async function popupMenu(menuId: number, x: number, y: number): Promise<string | null> {
  return required().menu.popup(menuId, x, y);
}

// Releases the menu and its items.
export async function releasePopupMenu(menuId: number): Promise<void> {
  return required().menu.release(menuId);
}
