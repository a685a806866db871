// Sizes for jsdom, which lays nothing out. The application bar's upper area gets the height of a
// number of 48 px slots and the Settings button 48 px; tests can place other elements too. A
// stand-in ResizeObserver reports each observed element once after it is observed, as a real one
// does with the first layout, and lets a test announce a size change.
import { vi } from "vitest";

type Rect = { left: number; top: number; width: number; height: number };

export interface FakeLayout {
  // Gives the bar's upper area room for this many slots and reports the change.
  setApplicationSlots(slots: number): void;
  place(element: Element, rect: Partial<Rect>): void;
}

class FakeResizeObserver {
  static readonly active = new Set<FakeResizeObserver>();
  constructor(private readonly callback: () => void) {}
  observe(): void {
    FakeResizeObserver.active.add(this);
    queueMicrotask(() => {
      if (FakeResizeObserver.active.has(this)) this.callback();
    });
  }
  unobserve(): void {}
  disconnect(): void {
    FakeResizeObserver.active.delete(this);
  }
  static notify(): void {
    for (const observer of FakeResizeObserver.active) observer.callback();
  }
}

export function installLayout(applicationSlots: number): FakeLayout {
  const placed = new WeakMap<Element, Rect>();
  let areaHeight = applicationSlots * 48;
  const rectOf = (element: Element): Rect => {
    const known = placed.get(element);
    if (known) return known;
    if (element.classList.contains("application-bar__containers")) return { left: 0, top: 0, width: 48, height: areaHeight };
    if (element.classList.contains("application-bar__settings")) return { left: 0, top: 0, width: 48, height: 48 };
    return { left: 0, top: 0, width: 0, height: 0 };
  };
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    const { left, top, width, height } = rectOf(this);
    return { x: left, y: top, left, top, width, height, right: left + width, bottom: top + height, toJSON: () => ({}) };
  });
  FakeResizeObserver.active.clear();
  vi.stubGlobal("ResizeObserver", FakeResizeObserver);
  return {
    setApplicationSlots(slots) {
      areaHeight = slots * 48;
      FakeResizeObserver.notify();
    },
    place(element, rect) {
      placed.set(element, { ...rectOf(element), ...rect });
    },
  };
}
