import { describe, expect, it } from "vitest";
import { menuPosition, type MenuPlacement, type TriggerRect } from "../../src/main/menu_position";
import { stepFocus, typeAheadFocus, type NavigableItem } from "../../src/main/menu_navigation";

const at = (left: number, top: number, width = 60, height = 26): TriggerRect => ({
  left,
  top,
  right: left + width,
  bottom: top + height,
});

describe("drop-down menu position", () => {
  it.each<[string, MenuPlacement, TriggerRect, number, number, number, { left: number; top: number; width: number; maxHeight: number }]>([
    ["below, room to spare", "below", at(100, 10), 1200, 800, 5, { left: 100, top: 40, width: 280, maxHeight: 752 }],
    ["below, near the right edge: moved left to fit 280 px", "below", at(450, 10), 600, 800, 5, { left: 316, top: 40, width: 280, maxHeight: 752 }],
    ["below, a window narrower than the menu: never left of 4 px", "below", at(150, 10), 200, 800, 5, { left: 4, top: 40, width: 192, maxHeight: 752 }],
    ["below, a trigger near the bottom: at least 40 px high", "below", at(10, 700), 1200, 740, 5, { left: 10, top: 730, width: 280, maxHeight: 40 }],
    ["right of the trigger", "right", at(0, 100, 48, 48), 1200, 800, 3, { left: 52, top: 100, width: 280, maxHeight: 400 }],
    ["right, near the right edge", "right", at(1000, 100, 48, 48), 1200, 800, 3, { left: 916, top: 100, width: 280, maxHeight: 400 }],
    ["right, 20 items in a 500 px window: starts by 92 px, 400 px high", "right", at(0, 300, 48, 48), 1200, 500, 20, { left: 52, top: 92, width: 280, maxHeight: 400 }],
    ["right, a few items low in the window: lifted so that they fit", "right", at(0, 700, 48, 48), 1200, 800, 3, { left: 52, top: 684, width: 280, maxHeight: 400 }],
    ["right, a tiny window: 4 px from the top, 40 px high", "right", at(0, 10, 48, 48), 1200, 30, 3, { left: 52, top: 4, width: 280, maxHeight: 40 }],
  ])("%s", (_case, placement, trigger, width, height, items, expected) => {
    expect(menuPosition(placement, trigger, width, height, items)).toEqual(expected);
  });
});

describe("drop-down menu keyboard focus", () => {
  const items: NavigableItem[] = [
    { label: "Welcome" },
    { label: "Docs", enabled: false },
    { label: "Download" },
    { label: "walkthrough" },
    { label: "Zebra", enabled: false },
  ];

  it.each([
    ["down from the first skips the disabled item", 0, 1, 2],
    ["down from the last usable wraps to the first", 3, 1, 0],
    ["up from the first wraps past the disabled last item", 0, -1, 3],
    ["down with nothing focused reaches the first", -1, 1, 0],
    ["up with nothing focused reaches the last usable", -1, -1, 3],
  ] as const)("%s", (_case, from, step, expected) => {
    expect(stepFocus(items, from, step)).toBe(expected);
  });

  it.each([
    ["searches from the item after the focused one", 0, "w", 3],
    ["wraps around to the first match, ignoring case", 3, "W", 0],
    ["comes back to the focused item when it alone matches", 2, "D", 2],
    ["skips disabled items", 2, "z", -1],
    ["answers -1 when nothing begins with the character", 0, "q", -1],
  ] as const)("type-ahead %s", (_case, from, character, expected) => {
    expect(typeAheadFocus(items, from, character)).toBe(expected);
  });

  it("finds nothing in a menu without usable items", () => {
    expect(stepFocus([{ label: "a", enabled: false }], 0, 1)).toBe(-1);
  });
});
