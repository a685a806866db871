// The bar at the top of a page of the main bundle: its own content at the left, the window
// controls at the right. Its background is the window's drag region: a press there drags the
// window, while the interactive parts above it take their presses themselves.
import type { MouseEvent, ReactNode } from "react";
import { startWindowDrag, WindowControls } from "./WindowControls";
import "./TitleBar.css";

// Parts of the bar that a press does not drag from.
const NOT_DRAGGING = "button, input, .app-bar__brand, .app-bar__window-title, .app-bar__search";

export function TitleBar({ className = "app-bar", children }: { className?: string; children: ReactNode }) {
  const drag = (event: MouseEvent) => {
    if (event.button !== 0 || (event.target as Element).closest(NOT_DRAGGING)) return;
    startWindowDrag();
  };
  return (
    <header className={className} onMouseDown={drag}>
      <div className="app-bar__drag-region" />
      {children}
      <span className="app-bar__spacer" />
      <WindowControls />
    </header>
  );
}
