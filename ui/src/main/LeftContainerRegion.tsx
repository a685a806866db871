// The region beside the application bar that shows the selected left container; collapsed to
// no width while none is selected, keeping its width. The handle on its right edge resizes it.
// The style sheet holds it to 45 % of a narrow window: the window's width is the one at layout,
// never one read earlier (the main window's page is drawn before its hidden window has a width,
// and no resize event need follow when the window is shown).
import { useState, type ReactNode } from "react";
import {
  clampLeftWidth,
  LEFT_WIDTH_DEFAULT,
  LEFT_WIDTH_MAX,
  LEFT_WIDTH_MIN,
  leftWidthAfterKey,
} from "./left_width";
import { ResizeHandle } from "./ResizeHandle";
import "./LeftContainerRegion.css";

export function LeftContainerRegion({ open, children }: { open: boolean; children?: ReactNode }) {
  const [width, setWidth] = useState(LEFT_WIDTH_DEFAULT);

  return (
    <div className="left-container-region" style={{ width: open ? width : 0 }}>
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
