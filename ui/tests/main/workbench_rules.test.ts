// The pure rules of the workbench: the application bar's slots, the left region's width, and
// the tab bar's order, drag candidates, edge scrolling and menu sets.
import { describe, expect, it } from "vitest";
import { fitSlots, splitContainers } from "../../src/main/application_bar_fit";
import { clampLeftWidth, leftWidthAfterKey } from "../../src/main/left_width";
import { tabMenuSets } from "../../src/main/tab_menu";
import { dragCandidate, edgeScrollDelta, shownTabOrder } from "../../src/main/tab_order";

const letters = (n: number) => Array.from({ length: n }, (_, i) => String.fromCharCode(97 + i));

describe("application bar slots", () => {
  it.each([
    [288, 48, 6],
    [300, 48, 6],
    [47, 48, 0],
    [288, 0, 6],
    [0, 0, 0],
    [240, 40, 6],
  ])("an area %i high with a Settings button %i high holds %i", (area, settings, fit) => {
    expect(fitSlots(area, settings)).toBe(fit);
  });

  it.each([
    [10, 6, 5, 5],
    [6, 6, 6, 0],
    [7, 6, 5, 2],
    [3, 1, 0, 3],
    [3, 0, 0, 3],
    [0, 0, 0, 0],
  ])("%i containers in %i slots: %i buttons, %i in the menu", (count, fit, buttons, overflow) => {
    const containers = letters(count);
    const split = splitContainers(containers, fit);
    expect(split.buttons).toEqual(containers.slice(0, buttons));
    expect(split.overflow).toEqual(containers.slice(buttons));
    expect(split.overflow).toHaveLength(overflow);
  });
});

describe("left region width", () => {
  it.each([
    [100, 220],
    [220, 220],
    [333, 333],
    [520, 520],
    [900, 520],
  ])("%i is clamped to %i", (width, clamped) => {
    expect(clampLeftWidth(width)).toBe(clamped);
  });

  it.each([
    ["ArrowLeft", 400, 390],
    ["ArrowRight", 400, 410],
    ["ArrowLeft", 225, 220],
    ["ArrowRight", 515, 520],
    ["Home", 400, 220],
    ["End", 400, 520],
    ["ArrowUp", 400, undefined],
    ["Enter", 400, undefined],
  ])("%s on %i gives %s", (key, width, next) => {
    expect(leftWidthAfterKey(key, width)).toBe(next);
  });
});

describe("tab order", () => {
  it.each([
    [[], ["welcome", "a", "b"], ["welcome", "a", "b"]],
    [["b", "welcome", "a"], ["welcome", "a", "b"], ["b", "welcome", "a"]],
    [["b", "gone", "a"], ["welcome", "a", "b", "c"], ["b", "a", "welcome", "c"]],
    [["a", "b"], [], []],
  ])("order %j with tabs %j shows %j", (order, keys, shown) => {
    expect(shownTabOrder(order, keys)).toEqual(shown);
  });

  const shown = ["w", "a", "b", "c"];
  it.each([
    ["a onto the right half of its right neighbour", "a", "b", true, ["w", "b", "a", "c"]],
    ["a onto the left half of its right neighbour", "a", "b", false, null],
    ["a onto itself", "a", "a", true, null],
    ["a onto the right half of its left neighbour", "a", "w", true, null],
    ["c onto the left half of the first tab", "c", "w", false, ["c", "w", "a", "b"]],
    ["w onto the right half of the last tab", "w", "c", true, ["a", "b", "c", "w"]],
    ["a tab that has closed", "gone", "b", true, null],
  ])("dragging %s", (_case, dragged, target, after, candidate) => {
    expect(dragCandidate(shown, dragged, target, after)).toEqual(candidate);
  });

  it.each([
    [105, -20],
    [139, -20],
    [140, 0],
    [300, 0],
    [461, 20],
    [499, 20],
  ])("a drag at x %i over a bar from 100 to 500 scrolls by %i", (x, delta) => {
    expect(edgeScrollDelta(x, 100, 500)).toBe(delta);
  });
});

describe("tab menu sets", () => {
  it.each([
    ["a", { closeTab: ["a"], closeTabsToTheRight: ["b", "c"], closeOtherTabs: ["w", "b", "c"], closeAllTabs: ["w", "a", "b", "c"] }],
    ["c", { closeTab: ["c"], closeTabsToTheRight: [], closeOtherTabs: ["w", "a", "b"], closeAllTabs: ["w", "a", "b", "c"] }],
    ["w", { closeTab: ["w"], closeTabsToTheRight: ["a", "b", "c"], closeOtherTabs: ["a", "b", "c"], closeAllTabs: ["w", "a", "b", "c"] }],
  ])("for %s", (key, sets) => {
    expect(tabMenuSets(["w", "a", "b", "c"], key)).toEqual(sets);
  });

  it("for the only tab only Close Tab and Close All Tabs have tabs", () => {
    expect(tabMenuSets(["w"], "w")).toEqual({ closeTab: ["w"], closeTabsToTheRight: [], closeOtherTabs: [], closeAllTabs: ["w"] });
  });
});
