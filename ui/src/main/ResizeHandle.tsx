// A splitter: a focusable separator that resizes its region by a captured pointer drag (the
// splitter's cursor over the whole document and no text selection meanwhile, both put back when
// the drag ends or the splitter goes away), by a double-click (the default size) and by keys.
import { useEffect, useRef, type KeyboardEvent, type PointerEvent } from "react";
import { holdDragCursor } from "./drag_cursor";

interface Drag {
  pointerId: number;
  startPosition: number;
  startValue: number;
  restore(): void;
}

interface Props {
  className: string;
  // "horizontal" splits regions above and below it and moves along y; "vertical" along x.
  orientation: "horizontal" | "vertical";
  label: string;
  min: number;
  max: number;
  value: number;
  defaultValue: number;
  // The size after the pointer moved by `moved` pixels along the axis since the drag began at `start`.
  dragged(start: number, moved: number): number;
  // The size after a key, or null for a key the splitter does not take.
  keyed(key: string, value: number): number | null | undefined;
  onChange(value: number): void;
}

export function ResizeHandle({ className, orientation, label, min, max, value, defaultValue, dragged, keyed, onChange }: Props) {
  const drag = useRef<Drag | null>(null);
  const position = (event: PointerEvent) => (orientation === "horizontal" ? event.clientY : event.clientX);

  const endDrag = () => {
    drag.current?.restore();
    drag.current = null;
  };
  useEffect(() => endDrag, []);

  const pointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    endDrag();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    const cursor = orientation === "horizontal" ? "row-resize" : "col-resize";
    drag.current = { pointerId: event.pointerId, startPosition: position(event), startValue: value, restore: holdDragCursor(cursor) };
  };

  const pointerMove = (event: PointerEvent) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    onChange(dragged(current.startValue, position(event) - current.startPosition));
  };

  const pointerEnd = (event: PointerEvent) => {
    if (drag.current?.pointerId === event.pointerId) endDrag();
  };

  const keyDown = (event: KeyboardEvent) => {
    const next = keyed(event.key, value);
    if (next === null || next === undefined) return;
    event.preventDefault();
    onChange(next);
  };

  return (
    <div
      className={className}
      role="separator"
      aria-orientation={orientation}
      aria-label={label}
      title="Drag to resize. Double-click to reset."
      aria-valuemin={min}
      aria-valuemax={max}
      aria-valuenow={value}
      tabIndex={0}
      onPointerDown={pointerDown}
      onPointerMove={pointerMove}
      onPointerUp={pointerEnd}
      onPointerCancel={pointerEnd}
      onLostPointerCapture={pointerEnd}
      onDoubleClick={() => onChange(defaultValue)}
      onKeyDown={keyDown}
    />
  );
}
