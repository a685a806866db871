// The output panel with the lines of the "log" channel. Lines are outside text: shown as text,
// never as markup, with their line breaks.
import { useSyncExternalStore } from "react";
import { Glyph } from "./Glyph";
import type { OutputChannelStore } from "./output_channels";

interface Props {
  channels: OutputChannelStore;
  onClose(): void;
}

export function OutputPanel({ channels, onClose }: Props) {
  const lines = useSyncExternalStore(channels.subscribe, channels.getSnapshot).log;
  return (
    <section className="output-panel">
      <header className="output-panel__header">
        <span className="output-panel__channel output-panel__channel--selected">LOG</span>
        <span className="output-panel__spacer" />
        <button type="button" className="icon-button" aria-label="Close panel" onClick={onClose}>
          <Glyph name="close" size={16} />
        </button>
      </header>
      <div className="output-panel__body" role="log" aria-live="polite">
        {lines.length === 0 ? (
          <div className="output-panel__empty">No log messages.</div>
        ) : (
          lines.map((line) => (
            <div key={line.id} className={`output-line output-line--${line.level}`}>
              {line.level === "error" && <span aria-hidden="true">[ERROR] </span>}
              {line.message}
            </div>
          ))
        )}
      </div>
    </section>
  );
}
