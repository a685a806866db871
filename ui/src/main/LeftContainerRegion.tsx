// The region beside the application bar that shows the selected left container; collapsed to
// no width while none is selected, keeping its width. The handle on its right edge resizes it.
import { useState, type ReactNode } from "react";
import {
  clampLeftWidth,
  LEFT_WIDTH_DEFAULT,
  LEFT_WIDTH_MAX,
  LEFT_WIDTH_MIN,
  leftWidthAfterKey,
  shownLeftWidth,
} from "./left_width";
import { ResizeHandle } from "./ResizeHandle";
import { useWindowWidth } from "./use_window_width";
import "./LeftContainerRegion.css";

export function LeftContainerRegion({ open, children }: { open: boolean; children?: ReactNode }) {
  const [width, setWidth] = useState(LEFT_WIDTH_DEFAULT);
  const windowWidth = useWindowWidth();

  return (
    <div className="left-container-region" style={{ width: open ? shownLeftWidth(width, windowWidth) : 0 }}>
      {children}
      {open && (
        // The handle goes away with the container, and its drag with it.
        <ResizeHandle
          className="left-container-region__handle"
          orientation="vertical"
          label="Resize left container"
          min={LEFT_WIDTH_MIN}
          max={LEFT_WIDTH_MAX}
          value={width}
          defaultValue={LEFT_WIDTH_DEFAULT}
          dragged={(start, moved) => clampLeftWidth(start + moved)}
          keyed={leftWidthAfterKey}
          onChange={setWidth}
        />
      )}
    </div>
  );
}
