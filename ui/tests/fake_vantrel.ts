// A stand-in for the page interface that the shell injects as window.__VANTREL__. It records
// every call in order, answers commands from per-command handlers, and delivers events to the
// registered listeners.
import type { CurrentWindow, PageInterface, ShellEvent } from "../src/vantrel";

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
    };
  }
}
