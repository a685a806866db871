// A stand-in for the page interface that the shell injects as window.__VANTREL__. It records
// every call in order, answers commands from per-command handlers, and delivers events to the
// registered listeners.
import type { CurrentWindow, PageInterface, PopupMenuItem, ShellEvent } from "../src/vantrel";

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

// A native pop-up menu as the fake keeps it: its items with their current enabled state.
export interface FakeMenu {
  id: number;
  items: PopupMenuItem[];
  enabled: Map<string, boolean>;
  released: boolean;
}

export class FakeVantrel {
  readonly calls: string[] = [];
  readonly invocations: { command: string; args: Record<string, unknown> }[] = [];
  readonly listeners = new Map<string, Handler[]>();
  webviewLabel = "main";
  // Replaces operations of the current window (the others refuse or give fixed answers).
  windowOverrides: Partial<CurrentWindow> = {};
  // When set, listen() waits for this before the registration completes.
  listenGate?: Promise<void>;
  readonly menus: FakeMenu[] = [];
  // When set, creating a menu waits for this.
  menuGate?: Promise<void>;
  // Answers a pop-up of a menu with the chosen item's id, or null; by default nothing is chosen.
  popupAnswer: (menu: FakeMenu, x: number, y: number) => Promise<string | null> = async () => null;
  // Replaces operations of the pop-up menus, at once (the others keep the menus above).
  menuOverrides: Partial<PageInterface["menu"]> = {};
  private readonly replies = new Map<string, Reply>([
    ["discover_applications", () => ({ applications: [], diagnostics: [] })],
  ]);
  private nextId = 1;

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

  install(): this {
    window.__VANTREL__ = this.pageInterface();
    return this;
  }

  static uninstall(): void {
    delete window.__VANTREL__;
  }

  private menu(menuId: number): FakeMenu {
    const menu = this.menus.find((candidate) => candidate.id === menuId && !candidate.released);
    if (!menu) throw new Error(`no menu ${menuId}`);
    return menu;
  }

  private popupMenus(): PageInterface["menu"] {
    return {
      create: async (items) => {
        if (this.menuGate) await this.menuGate;
        const id = this.menus.length + 1;
        this.calls.push(`menu create ${items.map((item) => item.text).join(", ")}`);
        this.menus.push({ id, items, enabled: new Map(items.map((item) => [item.id, item.enabled ?? true])), released: false });
        return id;
      },
      setEnabled: async (menuId, itemId, enabled) => {
        this.menu(menuId).enabled.set(itemId, enabled);
      },
      popup: async (menuId, x, y) => {
        this.calls.push(`menu popup ${menuId} ${x} ${y}`);
        return this.popupAnswer(this.menu(menuId), x, y);
      },
      release: async (menuId) => {
        this.calls.push(`menu release ${menuId}`);
        this.menu(menuId).released = true;
      },
    };
  }

  private overridablePopupMenus(): PageInterface["menu"] {
    const own = this.popupMenus();
    return {
      create: (items) => (this.menuOverrides.create ?? own.create)(items),
      setEnabled: (menuId, itemId, enabled) => (this.menuOverrides.setEnabled ?? own.setEnabled)(menuId, itemId, enabled),
      popup: (menuId, x, y) => (this.menuOverrides.popup ?? own.popup)(menuId, x, y),
      release: (menuId) => (this.menuOverrides.release ?? own.release)(menuId),
    };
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
      menu: this.overridablePopupMenus(),
    };
  }
}
