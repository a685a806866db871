// One run of a terminal tab: it follows the widget, subscribes to the terminal events, starts the
// pseudo-terminal session and then carries output to the widget and input, in order, to the
// session, until the tab's content goes away.
//
// The guards `disposed` and `exited` settle the races between the start reply, an early exit and
// the content going away: a reply that arrives after the content went away stops its session at
// once, and a session that exited before its reply arrived is not adopted.
import { failureText } from "../../application/worker/log_text";
import { invoke, listen, type Unlisten } from "../../vantrel";
import { terminalPalette } from "./terminal_palette";
import type { Disposable, TerminalWidget } from "./terminal_widget";

export const TERMINAL_EVENT = "application://terminal";
export const ALTERNATE_SCREEN_CLASS = "terminal-tab__host--alternate";

export interface TerminalTarget {
  applicationId: string;
  // Empty for the user's default shell.
  command: string;
  args: readonly string[];
}

export interface TerminalEvent {
  applicationId: string;
  terminalId?: number | null;
  terminalKey: string;
  kind: string;
  data?: number[] | null;
  code?: number | null;
  message?: string | null;
}

const encoder = new TextEncoder();

function ignore(): void {}

function observeSize(element: HTMLElement, changed: () => void): Disposable {
  if (typeof ResizeObserver === "undefined") return { dispose: ignore };
  const observer = new ResizeObserver(() => changed());
  observer.observe(element);
  return { dispose: () => observer.disconnect() };
}

function observeTheme(root: HTMLElement, changed: () => void): Disposable {
  const observer = new MutationObserver(() => changed());
  observer.observe(root, { attributes: true, attributeFilter: ["data-theme"] });
  return { dispose: () => observer.disconnect() };
}

export class TerminalSession {
  // Tells this run's events apart from those of every other terminal.
  readonly terminalKey = crypto.randomUUID();
  private terminalId: number | null = null;
  private disposed = false;
  private exited = false;
  private writes: Promise<void> = Promise.resolve();
  private readonly followers: Disposable[] = [];
  private unlisten: Unlisten | null = null;

  constructor(
    private readonly target: TerminalTarget,
    private readonly host: HTMLElement,
    private readonly widget: TerminalWidget,
    private readonly root: HTMLElement = document.documentElement,
  ) {}

  // Settles when the session runs, or when the start has failed or was overtaken.
  async start(): Promise<void> {
    const { widget, host, root } = this;
    this.followers.push(widget.onScreenChange((alternate) => host.classList.toggle(ALTERNATE_SCREEN_CLASS, alternate)));
    this.fit();
    this.followers.push(
      widget.onInput((text) => this.input(text)),
      observeSize(host, () => this.fit()),
      observeTheme(root, () => widget.setPalette(terminalPalette(root))),
    );
    try {
      const unlisten = await listen<TerminalEvent>(TERMINAL_EVENT, ({ payload }) => this.receive(payload));
      if (this.disposed) {
        unlisten();
        return;
      }
      this.unlisten = unlisten;
      const { applicationId, command, args } = this.target;
      const reply = await invoke<{ id: number }>("application_terminal_start", {
        applicationId,
        request: { command, args, terminalKey: this.terminalKey, cols: widget.cols, rows: widget.rows },
      });
      if (this.disposed) {
        invoke("application_terminal_stop", { applicationId, terminalId: reply.id }).catch(ignore);
        return;
      }
      if (this.exited) return;
      this.terminalId = reply.id;
      this.fit();
      widget.focus();
    } catch (error) {
      this.errorLine(failureText(error));
    }
  }

  // Fits the widget to its host element and tells the session the new size; a hidden host
  // keeps the old size.
  fit(): void {
    if (this.disposed || !(this.host.clientWidth > 0 && this.host.clientHeight > 0)) return;
    this.widget.fit();
    const terminalId = this.terminalId;
    if (terminalId === null) return;
    const { cols, rows } = this.widget;
    invoke("application_terminal_resize", { applicationId: this.target.applicationId, terminalId, cols, rows }).catch(
      (error: unknown) => this.errorLine(failureText(error)),
    );
  }

  setFontSize(size: number): void {
    if (!this.disposed) this.widget.setFontSize(size);
  }

  focus(): void {
    if (!this.disposed) this.widget.focus();
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    for (const follower of this.followers.splice(0)) follower.dispose();
    this.host.classList.remove(ALTERNATE_SCREEN_CLASS);
    this.unlisten?.();
    this.unlisten = null;
    if (this.terminalId !== null) {
      invoke("application_terminal_stop", { applicationId: this.target.applicationId, terminalId: this.terminalId }).catch(
        ignore,
      );
      this.terminalId = null;
    }
    this.widget.dispose();
  }

  private receive(event: TerminalEvent): void {
    if (this.disposed || event.applicationId !== this.target.applicationId || event.terminalKey !== this.terminalKey) return;
    switch (event.kind) {
      case "data":
        this.widget.write(Uint8Array.from(event.data ?? []));
        break;
      case "exit":
        this.exited = true;
        this.terminalId = null;
        this.line(`[process exited with code ${event.code ?? 0}]`);
        break;
      case "error":
        this.errorLine(event.message || "terminal process failed");
        break;
    }
  }

  // Typed text reaches the session in order: each write waits for the one before it. Text typed
  // before the session runs, or after it ended, is dropped.
  private input(text: string): void {
    if (this.disposed || this.terminalId === null) return;
    const data = Array.from(encoder.encode(text));
    this.writes = this.writes.then(async () => {
      const terminalId = this.terminalId;
      if (this.disposed || terminalId === null) return;
      try {
        await invoke("application_terminal_write", { applicationId: this.target.applicationId, terminalId, data });
      } catch (error) {
        this.errorLine(failureText(error));
      }
    });
  }

  private errorLine(error: string): void {
    this.line(`[terminal error] ${error}`);
  }

  // A blank line, then the text on a line of its own.
  private line(text: string): void {
    if (!this.disposed) this.widget.write(`\r\n${text}\r\n`);
  }
}
