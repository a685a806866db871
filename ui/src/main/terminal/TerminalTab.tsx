// The content of a terminal tab: the terminal widget over the whole tab, and the font size
// selector in its top right corner. The session lives as long as the content; a new command
// starts a new one.
import "@xterm/xterm/css/xterm.css";
import "./terminal.css";

import { useEffect, useRef, useState } from "react";
import { terminalPalette } from "./terminal_palette";
import { TerminalSession } from "./terminal_session";
import { openXtermWidget, type OpenTerminalWidget, type TerminalWidget } from "./terminal_widget";

export const FONT_SIZES = [13, 14, 15, 16, 17, 18] as const;

interface Props {
  applicationId: string;
  terminal: { command: string; args: string[] };
  active: boolean;
  openWidget?: OpenTerminalWidget;
}

export function TerminalTab({ applicationId, terminal, active, openWidget = openXtermWidget }: Props) {
  const host = useRef<HTMLDivElement>(null);
  const session = useRef<TerminalSession | null>(null);
  const [fontSize, setFontSize] = useState<number>(FONT_SIZES[0]);
  const currentFontSize = useRef(fontSize);
  currentFontSize.current = fontSize;
  // The arguments by value: a replaced tab record with the same arguments keeps its session.
  const argsKey = JSON.stringify(terminal.args);
  const command = terminal.command;

  useEffect(() => {
    const element = host.current!;
    const root = document.documentElement;
    let widget: TerminalWidget;
    try {
      widget = openWidget(element, currentFontSize.current, terminalPalette(root));
    } catch (error) {
      // Without a widget the tab stays empty; the rest of the shell goes on.
      console.error("Could not open the terminal", error);
      return;
    }
    const run = new TerminalSession({ applicationId, command, args: JSON.parse(argsKey) as string[] }, element, widget, root);
    session.current = run;
    void run.start();
    return () => {
      run.dispose();
      if (session.current === run) session.current = null;
    };
  }, [applicationId, command, argsKey, openWidget]);

  // A tab that becomes active, or whose font changes while it is active, fits on the next frame,
  // once it is laid out.
  useEffect(() => {
    if (!active) return;
    const frame = requestAnimationFrame(() => session.current?.fit());
    return () => cancelAnimationFrame(frame);
  }, [active, fontSize]);

  const changeFontSize = (size: number) => {
    session.current?.setFontSize(size);
    setFontSize(size);
  };

  return (
    <div className="terminal-tab">
      <select
        className="terminal-tab__font-size"
        aria-label="Font size"
        title="Font size"
        value={fontSize}
        onChange={(event) => changeFontSize(Number(event.target.value))}
      >
        {FONT_SIZES.map((size) => (
          <option key={size} value={size}>
            {size}px
          </option>
        ))}
      </select>
      <div ref={host} className="terminal-tab__host" onMouseDown={() => session.current?.focus()} />
    </div>
  );
}
