// The splitters by mouse and by keyboard: the left container's right edge and the output panel's
// top edge. Sizes are clamped, the handle reports its value, and a drag shows its cursor over the
// whole document until it ends.
import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, VIEWPORT, WAIT, type Harness } from "./browser_harness";

let harness: Harness;
beforeAll(async () => {
  harness = await startHarness();
});
afterAll(() => harness?.close());

interface Splitter {
  page: Page;
  handle: Locator;
  // The region's size along the splitter's axis.
  size(): Promise<number>;
}

const bodyCursor = (page: Page) => page.evaluate(() => document.body.style.cursor);
const valueNow = async (handle: Locator) => Number(await handle.getAttribute("aria-valuenow"));

async function leftSplitter(): Promise<Splitter> {
  const page = await harness.openPage(await harness.newContext());
  await page.getByRole("button", { name: "Notes" }).click();
  const handle = page.getByRole("separator", { name: "Resize left container" });
  await handle.waitFor();
  const region = page.locator(".left-container-region");
  return { page, handle, size: async () => (await region.boundingBox())!.width };
}

async function panelSplitter(): Promise<Splitter> {
  const page = await harness.openPage(await harness.newContext());
  await page.getByRole("button", { name: "Console" }).click();
  const handle = page.getByRole("separator", { name: "Resize output panel" });
  await handle.waitFor();
  const region = page.locator(".output-panel-region");
  return { page, handle, size: async () => (await region.boundingBox())!.height };
}

// The panel may take at most 480 px, and no more than 65 % of the window's height.
const PANEL_MAX = Math.min(480, Math.floor(VIEWPORT.height * 0.65));

const cases = [
  {
    name: "the left container",
    open: leftSplitter,
    cursor: "col-resize",
    initial: 400,
    // A pointer movement of (x, y) towards a larger region, for a growth of `by` pixels.
    towardsLarger: (by: number) => ({ x: by, y: 0 }),
    drags: [
      { by: 60, expected: 460 },
      { by: 400, expected: 520 },
      { by: -400, expected: 220 },
    ],
    keys: [
      ["Home", 220],
      ["ArrowLeft", 220],
      ["ArrowRight", 230],
      ["End", 520],
      ["ArrowRight", 520],
      ["ArrowLeft", 510],
    ] as [string, number][],
  },
  {
    name: "the output panel",
    open: panelSplitter,
    cursor: "row-resize",
    initial: 166,
    // Dragging up enlarges the panel.
    towardsLarger: (by: number) => ({ x: 0, y: -by }),
    drags: [
      { by: 100, expected: 266 },
      { by: 600, expected: PANEL_MAX },
      { by: -600, expected: 100 },
    ],
    keys: [
      ["Home", 100],
      ["ArrowDown", 100],
      ["ArrowUp", 110],
      ["End", PANEL_MAX],
      ["ArrowUp", PANEL_MAX],
      ["ArrowDown", PANEL_MAX - 10],
    ] as [string, number][],
  },
];

describe.each(cases)("the splitter of $name", ({ open, cursor, initial, towardsLarger, drags, keys }) => {
  it("follows a mouse drag within its bounds and puts the cursor back when the drag ends", async () => {
    const { page, handle, size } = await open();
    expect(await valueNow(handle)).toBe(initial);
    expect(await size()).toBe(initial);
    const cursorBefore = await bodyCursor(page);

    for (const { by, expected } of drags) {
      const box = (await handle.boundingBox())!;
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      const { x: dx, y: dy } = towardsLarger(by);
      await page.mouse.move(x, y);
      await page.mouse.down();
      expect(await bodyCursor(page)).toBe(cursor);
      await page.mouse.move(x + dx / 2, y + dy / 2, { steps: 4 });
      await page.mouse.move(x + dx, y + dy, { steps: 4 });
      await expect.poll(() => valueNow(handle), { timeout: WAIT }).toBe(expected);
      expect(await size()).toBe(expected);
      await page.mouse.up();
      await expect.poll(() => bodyCursor(page), { timeout: WAIT }).toBe(cursorBefore);
      expect(await page.evaluate(() => document.body.style.userSelect)).toBe("");
    }
  });

  it("is moved by the arrows, Home and End when focused", async () => {
    const { page, handle, size } = await open();
    await handle.focus();
    for (const [key, expected] of keys) {
      await page.keyboard.press(key);
      await expect.poll(() => valueNow(handle), { timeout: WAIT }).toBe(expected);
      expect(await size()).toBe(expected);
    }
    await handle.dblclick();
    await expect.poll(() => valueNow(handle), { timeout: WAIT }).toBe(initial);
  });
});

// The main window's page is drawn while its window is still hidden and has no size; the window
// gets its size when it is shown, and no resize event need reach the page then (WebKit sends
// none when the page's first layout already happens at the new size). What the shell sizes by
// the window follows the window as it is whenever it is drawn.
describe("sizes taken from the window", () => {
  const box = (page: Page, selector: string) =>
    page.locator(selector).evaluate((element) => {
      const { width, height } = element.getBoundingClientRect();
      return { width, height };
    });

  it("are right when the page was drawn before the window had a size and heard no resize", async () => {
    const context = await harness.newContext({ width: 1, height: 1 });
    await context.addInitScript(() => window.addEventListener("resize", (event) => event.stopImmediatePropagation(), true));
    const page = await harness.openPage(context);
    expect(await page.evaluate(() => [window.innerWidth, window.innerHeight])).toEqual([1, 1]);

    await page.setViewportSize(VIEWPORT);
    await page.getByRole("button", { name: "Notes" }).click();
    await page.getByRole("separator", { name: "Resize left container" }).waitFor();
    expect((await box(page, ".left-container-region")).width).toBe(400);
    await page.getByRole("button", { name: "Board", exact: true }).waitFor();
    expect(await page.getByRole("button", { name: "More applications" }).count()).toBe(0);
    await page.getByRole("button", { name: "Console" }).click();
    await page.getByRole("separator", { name: "Resize output panel" }).waitFor();
    expect((await box(page, ".output-panel-region")).height).toBe(166);
  });

  it("hold the left container to 45 % of a window of 760 px or less, and its handle keeps the width as set", async () => {
    const { page, handle, size } = await leftSplitter();
    const steps: [key: string | null, windowWidth: number, shown: number, value: number][] = [
      [null, 1200, 400, 400],
      [null, 761, 400, 400],
      [null, 760, 342, 400],
      ["Home", 600, 220, 220],
      ["End", 600, 270, 520],
      [null, 1000, 520, 520],
    ];
    for (const [key, windowWidth, shown, value] of steps) {
      if (key) {
        await handle.focus();
        await page.keyboard.press(key);
      }
      await page.setViewportSize({ width: windowWidth, height: VIEWPORT.height });
      await expect.poll(size, { timeout: WAIT }).toBeCloseTo(shown);
      expect(await valueNow(handle)).toBe(value);
    }
  });
});
