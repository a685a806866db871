// The handle along the output panel's top edge. Dragging it up enlarges the panel; a
// double-click resets the height; the arrows, Home and End change it from the keyboard.
import { useRef, type KeyboardEvent, type PointerEvent } from "react";
import { clampPanelHeight, PANEL_DEFAULT_HEIGHT, PANEL_MAX_HEIGHT, PANEL_MIN_HEIGHT, panelHeightForKey } from "./panel_height";

interface Drag {
  pointerId: number;
  startY: number;
  startHeight: number;
  // The document's cursor and text selection before the drag, to restore after it.
  cursor: string;
  userSelect: string;
}

interface Props {
  height: number;
  onResize(height: number): void;
}

export function PanelResizeHandle({ height, onResize }: Props) {
  const drag = useRef<Drag | null>(null);

  const start = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    const style = document.body.style;
    drag.current = { pointerId: event.pointerId, startY: event.clientY, startHeight: height, cursor: style.cursor, userSelect: style.userSelect };
    style.cursor = "row-resize";
    style.userSelect = "none";
  };

  const move = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    onResize(clampPanelHeight(current.startHeight - (event.clientY - current.startY), window.innerHeight));
  };

  const end = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    drag.current = null;
    document.body.style.cursor = current.cursor;
    document.body.style.userSelect = current.userSelect;
  };

  const key = (event: KeyboardEvent) => {
    const next = panelHeightForKey(event.key, height, window.innerHeight);
    if (next === null) return;
    event.preventDefault();
    onResize(next);
  };

  return (
    <div
      className="output-panel-region__handle"
      role="separator"
      aria-orientation="horizontal"
      aria-label="Resize output panel"
      title="Drag to resize. Double-click to reset."
      aria-valuemin={PANEL_MIN_HEIGHT}
      aria-valuemax={PANEL_MAX_HEIGHT}
      aria-valuenow={height}
      tabIndex={0}
      onPointerDown={start}
      onPointerMove={move}
      onPointerUp={end}
      onPointerCancel={end}
      onLostPointerCapture={end}
      onDoubleClick={() => onResize(PANEL_DEFAULT_HEIGHT)}
      onKeyDown={key}
    />
  );
}
