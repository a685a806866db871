// A stand-in for the terminal widget: it keeps what was written, lets the tests type and switch
// screens, and takes the size that the next fit should produce.
import type { TerminalPalette } from "../../../src/main/terminal/terminal_palette";
import type { Disposable, TerminalWidget } from "../../../src/main/terminal/terminal_widget";

export class FakeWidget implements TerminalWidget {
  cols = 80;
  rows = 24;
  // What the next fit resizes the widget to.
  fitSize = { cols: 100, rows: 30 };
  readonly chunks: (Uint8Array | string)[] = [];
  readonly palettes: TerminalPalette[] = [];
  fits = 0;
  focused = 0;
  fontSize = 0;
  disposed = false;
  private inputListener: ((text: string) => void) | null = null;
  private screenListener: ((alternate: boolean) => void) | null = null;

  // Everything written, decoded as the widget would.
  get text(): string {
    const decoder = new TextDecoder();
    return this.chunks.map((chunk) => (typeof chunk === "string" ? chunk : decoder.decode(chunk, { stream: true }))).join("");
  }

  type(text: string): void {
    this.inputListener?.(text);
  }

  switchScreen(alternate: boolean): void {
    this.screenListener?.(alternate);
  }

  write(data: Uint8Array | string): void {
    this.chunks.push(data);
  }
  onInput(listener: (text: string) => void): Disposable {
    this.inputListener = listener;
    return { dispose: () => (this.inputListener = null) };
  }
  onScreenChange(listener: (alternate: boolean) => void): Disposable {
    this.screenListener = listener;
    return { dispose: () => (this.screenListener = null) };
  }
  fit(): void {
    this.fits++;
    ({ cols: this.cols, rows: this.rows } = this.fitSize);
  }
  setPalette(palette: TerminalPalette): void {
    this.palettes.push(palette);
  }
  setFontSize(size: number): void {
    this.fontSize = size;
  }
  focus(): void {
    this.focused++;
  }
  dispose(): void {
    this.disposed = true;
  }
}

// A host element with a layout size, which jsdom does not compute.
export function sizedHost(width = 800, height = 600): HTMLDivElement {
  const host = document.createElement("div");
  Object.defineProperty(host, "clientWidth", { configurable: true, get: () => width });
  Object.defineProperty(host, "clientHeight", { configurable: true, get: () => height });
  document.body.appendChild(host);
  return host;
}
