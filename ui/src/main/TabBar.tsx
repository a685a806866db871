// The open tabs, in the user's order: a click on a tab activates it, its close button closes
// it, a drag moves it, and its context menu closes it or its neighbours. Not drawn without tabs;
// the order and the menu stay as long as the bar.
import { useEffect, useRef, useState, type DragEvent, type MouseEvent } from "react";
import { ContributionIcon } from "./ContributionIcon";
import { TabMenu } from "./tab_menu";
import { dragCandidate, edgeScrollDelta, sameOrder, shownTabOrder } from "./tab_order";
import "./TabBar.css";

export interface TabHandle {
  key: string;
  title: string;
  close(): Promise<void> | void;
}

interface Props {
  tabs: TabHandle[];
  activeKey: string | null;
  onActivate(key: string): void;
  // An error line for the "log" channel.
  onLogError(text: string): void;
}

interface DropMarker {
  key: string;
  after: boolean;
}

export function TabBar({ tabs, activeKey, onActivate, onLogError }: Props) {
  const [order, setOrder] = useState<readonly string[]>([]);
  const shown = shownTabOrder(order, tabs.map((tab) => tab.key));
  const closing = useRef(new Set<string>());
  const dragged = useRef<string | null>(null);
  const candidate = useRef<string[] | null>(null);
  const [marker, setMarker] = useState<DropMarker | null>(null);
  const bar = useRef<HTMLDivElement>(null);
  const menu = useRef<TabMenu | null>(null);
  // What a menu use sees when its answer arrives.
  const latest = useRef({ shown, tabs, onLogError });
  latest.current = { shown, tabs, onLogError };

  useEffect(() => {
    if (!sameOrder(order, shown)) setOrder(shown);
  });

  useEffect(() => {
    const tabMenu = new TabMenu((text) => latest.current.onLogError(text));
    menu.current = tabMenu;
    return () => tabMenu.release();
  }, []);

  const close = async (tab: TabHandle) => {
    if (closing.current.has(tab.key)) return;
    closing.current.add(tab.key);
    try {
      await tab.close();
    } catch (error) {
      console.error("Could not close workspace tab", error);
    } finally {
      closing.current.delete(tab.key);
    }
  };

  // Bulk closes start one after the other without waiting.
  const closeKeys = (keys: string[]) => {
    for (const key of keys) {
      const tab = latest.current.tabs.find((candidate) => candidate.key === key);
      if (tab) void close(tab);
    }
  };

  const openMenu = (event: MouseEvent, key: string) => {
    event.preventDefault();
    void menu.current?.open({ key, x: event.clientX, y: event.clientY, shown: () => latest.current.shown, close: closeKeys });
  };

  const forgetDrop = () => {
    candidate.current = null;
    setMarker(null);
  };

  const dragStart = (event: DragEvent, key: string) => {
    dragged.current = key;
    event.dataTransfer.effectAllowed = "move";
    event.dataTransfer.setData("text/plain", key);
  };

  const dragOverTab = (event: DragEvent<HTMLElement>, key: string) => {
    if (dragged.current === null) return;
    const rect = event.currentTarget.getBoundingClientRect();
    const after = event.clientX > rect.left + rect.width / 2;
    const next = dragCandidate(latest.current.shown, dragged.current, key, after);
    candidate.current = next;
    setMarker((current) => {
      if (!next) return null;
      return current?.key === key && current.after === after ? current : { key, after };
    });
  };

  const dragOverBar = (event: DragEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
    const rect = event.currentTarget.getBoundingClientRect();
    event.currentTarget.scrollLeft += edgeScrollDelta(event.clientX, rect.left, rect.right);
  };

  const drop = (event: DragEvent) => {
    event.preventDefault();
    if (candidate.current) setOrder(candidate.current);
    dragged.current = null;
    forgetDrop();
  };

  const dragLeaveBar = (event: DragEvent) => {
    const to = event.relatedTarget;
    if (!(to instanceof Node && bar.current?.contains(to))) forgetDrop();
  };

  const dragEnd = () => {
    dragged.current = null;
    forgetDrop();
  };

  if (tabs.length === 0) return null;
  const byKey = new Map(tabs.map((tab) => [tab.key, tab]));

  return (
    <div
      ref={bar}
      className="tab-bar"
      role="tablist"
      aria-label="Open views"
      onDragOver={dragOverBar}
      onDrop={drop}
      onDragLeave={dragLeaveBar}
    >
      {shown.map((key) => {
        const tab = byKey.get(key)!;
        const active = key === activeKey;
        const marked = marker?.key === key ? (marker.after ? " tab--drop-after" : " tab--drop-before") : "";
        return (
          <div
            key={key}
            className={`tab${active ? " tab--active" : ""}${marked}`}
            draggable
            onDragStart={(event) => dragStart(event, key)}
            onDragOver={(event) => dragOverTab(event, key)}
            onDragEnd={dragEnd}
            onContextMenu={(event) => openMenu(event, key)}
          >
            <div className="tab__label" role="tab" aria-selected={active} title={tab.title} onClick={() => onActivate(key)}>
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
              <ContributionIcon icon="vantrel:close" size={14} />
            </button>
          </div>
        );
      })}
    </div>
  );
}
