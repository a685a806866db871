// The terminal emulator widget as the session drives it, and its xterm.js form with the fit
// add-on.
import { FitAddon } from "@xterm/addon-fit";
import { Terminal } from "@xterm/xterm";
import type { TerminalPalette } from "./terminal_palette";

export interface Disposable {
  dispose(): void;
}

export interface TerminalWidget {
  readonly cols: number;
  readonly rows: number;
  write(data: Uint8Array | string): void;
  // Each chunk of text that the user types or pastes.
  onInput(listener: (text: string) => void): Disposable;
  // Whether the widget now shows its alternate screen.
  onScreenChange(listener: (alternate: boolean) => void): Disposable;
  // Resizes the widget to the most whole cells that fit its host element.
  fit(): void;
  setPalette(palette: TerminalPalette): void;
  setFontSize(size: number): void;
  focus(): void;
  dispose(): void;
}

export type OpenTerminalWidget = (host: HTMLElement, fontSize: number, palette: TerminalPalette) => TerminalWidget;

export const TERMINAL_FONT = "'Cascadia Mono', Consolas, monospace";

export const openXtermWidget: OpenTerminalWidget = (host, fontSize, palette) => {
  const terminal = new Terminal({ cursorBlink: true, fontFamily: TERMINAL_FONT, fontSize, theme: palette });
  const fitAddon = new FitAddon();
  terminal.loadAddon(fitAddon);
  terminal.open(host);
  return {
    get cols() {
      return terminal.cols;
    },
    get rows() {
      return terminal.rows;
    },
    write: (data) => terminal.write(data),
    onInput: (listener) => terminal.onData(listener),
    onScreenChange: (listener) => terminal.buffer.onBufferChange((buffer) => listener(buffer.type === "alternate")),
    fit: () => fitAddon.fit(),
    setPalette: (next) => {
      terminal.options.theme = next;
    },
    setFontSize: (size) => {
      terminal.options.fontSize = size;
    },
    focus: () => terminal.focus(),
    dispose: () => terminal.dispose(),
  };
};
