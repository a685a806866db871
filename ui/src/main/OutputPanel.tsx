// The output panel: the channel tabs, the clear and close buttons, and the selected channel's
// messages. Messages are outside text: shown as text, never as markup, with their line breaks.
import { useSyncExternalStore } from "react";
import { Glyph } from "./Glyph";
import type { ChannelName, OutputChannelStore } from "./output_channels";
import { OutputLines } from "./OutputLines";
import "./OutputPanel.css";

const CHANNELS: { name: ChannelName; tab: string; label: string }[] = [
  { name: "output", tab: "OUTPUT", label: "Output" },
  { name: "log", tab: "LOG", label: "Log" },
];

interface Props {
  channels: OutputChannelStore;
  channel: ChannelName;
  onSelectChannel(channel: ChannelName): void;
  onClose(): void;
}

export function OutputPanel({ channels, channel, onSelectChannel, onClose }: Props) {
  const view = useSyncExternalStore(channels.subscribe, channels.getSnapshot)[channel];
  const clearLabel = `Clear ${CHANNELS.find((candidate) => candidate.name === channel)!.label}`;
  return (
    <section className="output-panel">
      <header className="output-panel__header">
        <div className="output-panel__channels" role="tablist" aria-label="Output channels">
          {CHANNELS.map(({ name, tab }) => (
            <button
              key={name}
              type="button"
              role="tab"
              className={`output-panel__channel${name === channel ? " output-panel__channel--selected" : ""}`}
              aria-selected={name === channel}
              data-channel={name}
              onClick={() => onSelectChannel(name)}
            >
              {tab}
            </button>
          ))}
        </div>
        <span className="output-panel__spacer" />
        <button
          type="button"
          className="icon-button"
          aria-label={clearLabel}
          title={clearLabel}
          disabled={view.count === 0}
          onClick={() => channels.clear(channel)}
        >
          <Glyph name="clear-all" size={15} />
        </button>
        <button type="button" className="icon-button" aria-label="Close panel" onClick={onClose}>
          <Glyph name="close" size={16} />
        </button>
      </header>
      <div className="output-panel__body" role="log" aria-live="polite">
        {view.count === 0 ? (
          <div className="output-panel__empty">{`No ${channel} messages.`}</div>
        ) : (
          <OutputLines view={view} />
        )}
      </div>
    </section>
  );
}
