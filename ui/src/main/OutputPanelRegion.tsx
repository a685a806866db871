// The output panel's place at the bottom of the center. It keeps the panel's height and
// selected channel while the panel is closed, so that reopening shows it as it was.
import { useState } from "react";
import type { ChannelName, OutputChannelStore } from "./output_channels";
import { OutputPanel } from "./OutputPanel";
import {
  clampPanelHeight,
  PANEL_DEFAULT_HEIGHT,
  PANEL_MAX_HEIGHT,
  PANEL_MIN_HEIGHT,
  panelHeightForKey,
} from "./panel_height";
import { ResizeHandle } from "./ResizeHandle";
import "./OutputPanelRegion.css";

interface Props {
  open: boolean;
  channels: OutputChannelStore;
  onClose(): void;
}

export function OutputPanelRegion({ open, channels, onClose }: Props) {
  const [height, setHeight] = useState(PANEL_DEFAULT_HEIGHT);
  const [channel, setChannel] = useState<ChannelName>("output");
  return (
    <div className="output-panel-region" hidden={!open} style={{ height: open ? height : 0 }}>
      {open && (
        <>
          {/* Dragging up enlarges the panel. */}
          <ResizeHandle
            className="output-panel-region__handle"
            orientation="horizontal"
            label="Resize output panel"
            min={PANEL_MIN_HEIGHT}
            max={PANEL_MAX_HEIGHT}
            value={height}
            defaultValue={PANEL_DEFAULT_HEIGHT}
            dragged={(start, moved) => clampPanelHeight(start - moved, window.innerHeight)}
            keyed={(key, value) => panelHeightForKey(key, value, window.innerHeight)}
            onChange={setHeight}
          />
          <OutputPanel channels={channels} channel={channel} onSelectChannel={setChannel} onClose={onClose} />
        </>
      )}
    </div>
  );
}
