// The open tabs: Welcome and Settings when open, then the applications' tabs. A click on a tab
// activates it; its close button closes it.
import { useState } from "react";
import { Glyph } from "./Glyph";

export interface TabHandle {
  key: string;
  title: string;
  close(): Promise<void> | void;
}

interface Props {
  tabs: TabHandle[];
  activeKey: string | null;
  onActivate(key: string): void;
}

export function TabBar({ tabs, activeKey, onActivate }: Props) {
  const [closing, setClosing] = useState<ReadonlySet<string>>(new Set());

  const close = async (tab: TabHandle) => {
    if (closing.has(tab.key)) return;
    setClosing((keys) => new Set(keys).add(tab.key));
    try {
      await tab.close();
    } catch (error) {
      console.error("Could not close workspace tab", error);
    } finally {
      setClosing((keys) => {
        const rest = new Set(keys);
        rest.delete(tab.key);
        return rest;
      });
    }
  };

  return (
    <div className="tab-bar" role="tablist" aria-label="Open views">
      {tabs.map((tab) => {
        const active = tab.key === activeKey;
        return (
          <div key={tab.key} className={`tab${active ? " tab--active" : ""}`}>
            <div className="tab__label" role="tab" aria-selected={active} title={tab.title} onClick={() => onActivate(tab.key)}>
              {tab.title}
            </div>
            <button
              type="button"
              className="tab__close icon-button"
              aria-label={`Close ${tab.title} tab`}
              title="Close"
              draggable={false}
              onClick={() => void close(tab)}
            >
              <Glyph name="close" size={14} />
            </button>
          </div>
        );
      })}
    </div>
  );
}
