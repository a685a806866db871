// The output panel's place at the bottom of the center. It keeps the panel's height and
// selected channel while the panel is closed, so that reopening shows it as it was.
import { useState } from "react";
import type { ChannelName, OutputChannelStore } from "./output_channels";
import { OutputPanel } from "./OutputPanel";
import { PANEL_DEFAULT_HEIGHT } from "./panel_height";
import { PanelResizeHandle } from "./PanelResizeHandle";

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
          <PanelResizeHandle height={height} onResize={setHeight} />
          <OutputPanel channels={channels} channel={channel} onSelectChannel={setChannel} onClose={onClose} />
        </>
      )}
    </div>
  );
}
