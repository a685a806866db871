// The region beside the application bar that shows the selected left container; collapsed to
// no width while none is selected, keeping its width. The handle on its right edge resizes it.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent, type ReactNode } from "react";
import { holdDragCursor } from "./drag_cursor";
import {
  clampLeftWidth,
  LEFT_WIDTH_DEFAULT,
  LEFT_WIDTH_MAX,
  LEFT_WIDTH_MIN,
  leftWidthAfterKey,
  shownLeftWidth,
} from "./left_width";
import { useWindowWidth } from "./use_window_width";

interface Drag {
  pointerId: number;
  startX: number;
  startWidth: number;
  restore(): void;
}

export function LeftContainerRegion({ open, children }: { open: boolean; children?: ReactNode }) {
  const [width, setWidth] = useState(LEFT_WIDTH_DEFAULT);
  const windowWidth = useWindowWidth();
  const drag = useRef<Drag | null>(null);

  const endDrag = () => {
    drag.current?.restore();
    drag.current = null;
  };
  useEffect(() => endDrag, []);
  // The handle goes away with the container; so does its drag.
  useEffect(() => {
    if (!open) endDrag();
  }, [open]);

  const pointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    endDrag();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { pointerId: event.pointerId, startX: event.clientX, startWidth: width, restore: holdDragCursor("col-resize") };
  };

  const pointerMove = (event: PointerEvent) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    setWidth(clampLeftWidth(current.startWidth + event.clientX - current.startX));
  };

  const pointerEnd = (event: PointerEvent) => {
    if (drag.current?.pointerId === event.pointerId) endDrag();
  };

  const keyDown = (event: KeyboardEvent) => {
    const next = leftWidthAfterKey(event.key, width);
    if (next === undefined) return;
    event.preventDefault();
    setWidth(next);
  };

  return (
    <div className="left-container-region" style={{ width: open ? shownLeftWidth(width, windowWidth) : 0 }}>
      {children}
      {open && (
        <div
          className="left-container-region__handle"
          role="separator"
          aria-orientation="vertical"
          aria-label="Resize left container"
          title="Drag to resize. Double-click to reset."
          aria-valuemin={LEFT_WIDTH_MIN}
          aria-valuemax={LEFT_WIDTH_MAX}
          aria-valuenow={width}
          tabIndex={0}
          onPointerDown={pointerDown}
          onPointerMove={pointerMove}
          onPointerUp={pointerEnd}
          onPointerCancel={pointerEnd}
          onLostPointerCapture={pointerEnd}
          onDoubleClick={() => setWidth(LEFT_WIDTH_DEFAULT)}
          onKeyDown={keyDown}
        />
      )}
    </div>
  );
}
