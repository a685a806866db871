// A stand-in for the page interface that the shell injects as window.__VANTREL__. It records
// every call in order, answers commands from per-command handlers, and delivers events to the
// registered listeners.
import type { CurrentWindow, PageInterface, PageMenus, PopupMenuItem, ShellEvent } from "../src/vantrel";

type Handler = (event: ShellEvent) => void;
type Reply = (args: Record<string, unknown>) => unknown;

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

export function deferred<T = void>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// Lets every pending promise callback run.
export async function settle(): Promise<void> {
  for (let i = 0; i < 10; i++) await Promise.resolve();
  await new Promise((resolve) => setTimeout(resolve, 0));
}

// A native pop-up menu as the fake holds it: its items with their enabled state spelled out.
export interface FakePopupMenu {
  id: number;
  items: Required<PopupMenuItem>[];
}

// A menu on screen until its answer: `choose` picks an item by id, or dismisses it with null.
export interface FakePopup {
  menuId: number;
  x: number;
  y: number;
  items: Required<PopupMenuItem>[];
  choose(itemId: string | null): void;
}

type MenuOperation = keyof PageMenus;

export class FakeVantrel {
  readonly calls: string[] = [];
  readonly invocations: { command: string; args: Record<string, unknown> }[] = [];
  readonly listeners = new Map<string, Handler[]>();
  webviewLabel = "main";
  // Replaces operations of the current window (the others refuse or give fixed answers).
  windowOverrides: Partial<CurrentWindow> = {};
  // When set, listen() waits for this before the registration completes.
  listenGate?: Promise<void>;
  private readonly replies = new Map<string, Reply>([
    ["discover_applications", () => ({ applications: [], diagnostics: [] })],
  ]);
  // The page's menus that are not released, by id.
  readonly menus = new Map<number, FakePopupMenu>();
  // The menus shown and not answered yet, oldest first.
  readonly popups: FakePopup[] = [];
  // When set for an operation, its calls fail with this text.
  menuFailures: Partial<Record<MenuOperation, string>> = {};
  private nextId = 1;
  private nextMenuId = 1;

  reply(command: string, answer: Reply): this {
    this.replies.set(command, answer);
    return this;
  }

  emit(name: string, payload: unknown): void {
    for (const handler of this.listeners.get(name) ?? []) handler({ event: name, id: this.nextId++, payload });
  }

  invoked(command: string): Record<string, unknown>[] {
    return this.invocations.filter((call) => call.command === command).map((call) => call.args);
  }

  // The most recent menu still shown, or undefined.
  shownPopup(): FakePopup | undefined {
    return this.popups[this.popups.length - 1];
  }

  install(): this {
    window.__VANTREL__ = this.pageInterface();
    return this;
  }

  static uninstall(): void {
    delete window.__VANTREL__;
  }

  private pageInterface(): PageInterface {
    const notUsed = async () => {
      throw new Error("not used by these tests");
    };
    return {
      core: {
        invoke: async (command, args = {}) => {
          this.calls.push(`invoke ${command}`);
          this.invocations.push({ command, args });
          const answer = this.replies.get(command);
          return answer ? answer(args) : null;
        },
      },
      event: {
        listen: async (name, handler) => {
          this.calls.push(`listen ${name}`);
          if (this.listenGate) await this.listenGate;
          this.listeners.set(name, [...(this.listeners.get(name) ?? []), handler]);
          this.calls.push(`listening ${name}`);
          return () => {
            this.listeners.set(name, (this.listeners.get(name) ?? []).filter((h) => h !== handler));
          };
        },
        emit: notUsed,
        emitTo: notUsed,
      },
      window: {
        getCurrentWindow: () => ({
          label: this.webviewLabel,
          close: notUsed,
          minimize: notUsed,
          toggleMaximize: notUsed,
          startDragging: notUsed,
          isFocused: async () => true,
          isMaximized: async () => false,
          isResizable: async () => true,
          title: async () => "Vantrel",
          ...this.windowOverrides,
        }),
      },
      webview: { getCurrentWebview: () => ({ label: this.webviewLabel }) },
      app: { getVersion: async () => "1.0.4" },
      menu: this.pageMenus(),
    };
  }

  // Behaves as the shell's menus do: unknown ids are refused with the shell's texts, a page
  // shows one menu at a time, and releasing a shown menu dismisses it.
  private pageMenus(): PageMenus {
    const failure = (operation: MenuOperation) => {
      const text = this.menuFailures[operation];
      if (text !== undefined) throw text;
    };
    const known = (menuId: number): FakePopupMenu => {
      const menu = this.menus.get(menuId);
      if (!menu) throw `unknown menu: ${menuId}`;
      return menu;
    };
    const dismiss = (which: (popup: FakePopup) => boolean) => {
      for (const popup of this.popups.filter(which)) popup.choose(null);
    };
    return {
      create: async (items) => {
        this.calls.push("menu create");
        failure("create");
        const id = this.nextMenuId++;
        this.menus.set(id, {
          id,
          items: items.map((item) => ({ id: item.id, text: item.text, enabled: item.enabled !== false })),
        });
        return id;
      },
      setEnabled: async (menuId, itemId, enabled) => {
        this.calls.push(`menu setEnabled ${menuId} ${itemId} ${enabled}`);
        failure("setEnabled");
        const item = known(menuId).items.find((entry) => entry.id === itemId);
        if (!item) throw `unknown menu item: ${itemId}`;
        item.enabled = enabled;
      },
      popup: (menuId, x, y) => {
        this.calls.push(`menu popup ${menuId}`);
        try {
          failure("popup");
          const menu = known(menuId);
          dismiss(() => true);
          return new Promise<string | null>((resolve) => {
            const popup: FakePopup = {
              menuId,
              x,
              y,
              items: menu.items.map((item) => ({ ...item })),
              choose: (itemId) => {
                const at = this.popups.indexOf(popup);
                if (at < 0) return;
                // As on screen, only an enabled item of the shown menu can be chosen.
                if (itemId !== null && !popup.items.some((item) => item.id === itemId && item.enabled))
                  throw new Error(`the shown menu has no enabled item ${itemId}`);
                this.popups.splice(at, 1);
                resolve(itemId);
              },
            };
            this.popups.push(popup);
          });
        } catch (error) {
          return Promise.reject(error);
        }
      },
      release: async (menuId) => {
        this.calls.push(`menu release ${menuId}`);
        failure("release");
        known(menuId);
        this.menus.delete(menuId);
        dismiss((popup) => popup.menuId === menuId);
      },
    };
  }
}
