// The drop-down menus by keyboard in a real layout: the Help menu below its trigger, and the
// application bar's "More applications" menu beside it, kept inside the window.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { focusedName, startHarness, WAIT, type Harness } from "./browser_harness";
import { boardApplication, manyApplication, notesApplication } from "./fixture_applications";

let harness: Harness;
beforeAll(async () => {
  harness = await startHarness();
});
afterAll(() => harness?.close());

const menu = (page: Page, label: string) => page.getByRole("menu", { name: label });

async function expectFocus(page: Page, name: string): Promise<void> {
  await expect.poll(() => focusedName(page), { timeout: WAIT }).toBe(name);
}

describe("the Help menu", () => {
  it("opens with ArrowDown, moves with wrapping arrows, Home, End and type-ahead, and closes with Escape and Tab", async () => {
    const page = await harness.openPage(await harness.newContext());
    const trigger = page.getByRole("button", { name: "Help" });
    // The Notes application adds its items once it has started.
    await trigger.click();
    await menu(page, "Help").getByRole("menuitem", { name: "Ask Twice" }).waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => menu(page, "Help").count()).toBe(0);

    await trigger.focus();
    await page.keyboard.press("ArrowDown");
    await expectFocus(page, "Welcome");
    const steps: [string, string][] = [
      ["ArrowUp", "Ask Twice"],
      ["ArrowDown", "Welcome"],
      ["ArrowDown", "Guide"],
      ["ArrowDown", "Keyboard Shortcuts"],
      // The disabled "Report a Problem" is passed over, both ways.
      ["ArrowDown", "Ask Twice"],
      ["ArrowUp", "Keyboard Shortcuts"],
      ["Home", "Welcome"],
      ["End", "Ask Twice"],
      ["g", "Guide"],
      ["W", "Welcome"],
      ["k", "Keyboard Shortcuts"],
      // No usable item begins with "r": the focus stays.
      ["r", "Keyboard Shortcuts"],
    ];
    for (const [key, expected] of steps) {
      await page.keyboard.press(key);
      await expectFocus(page, expected);
    }
    await expect(trigger.getAttribute("aria-expanded")).resolves.toBe("true");

    await page.keyboard.press("Escape");
    await expect.poll(() => menu(page, "Help").count()).toBe(0);
    await expectFocus(page, "Help");
    await expect(trigger.getAttribute("aria-expanded")).resolves.toBe("false");

    await page.keyboard.press("ArrowDown");
    await expectFocus(page, "Welcome");
    await page.keyboard.press("Tab");
    await expect.poll(() => menu(page, "Help").count()).toBe(0);
    await expectFocus(page, "Help");
  });

  it("opens below its trigger, inside the window, and Enter runs the focused item", async () => {
    const page = await harness.openPage(await harness.newContext());
    const trigger = page.getByRole("button", { name: "Help" });
    await trigger.click();
    const help = menu(page, "Help");
    await help.getByRole("menuitem", { name: "Ask Twice" }).waitFor();
    const [triggerBox, menuBox] = [await trigger.boundingBox(), await help.boundingBox()];
    expect(menuBox!.y).toBeGreaterThanOrEqual(triggerBox!.y + triggerBox!.height);
    expect(menuBox!.x).toBeGreaterThanOrEqual(0);
    expect(menuBox!.x + menuBox!.width).toBeLessThanOrEqual(page.viewportSize()!.width);

    await page.keyboard.press("End");
    await expectFocus(page, "Ask Twice");
    await page.keyboard.press("Enter");
    await page.getByRole("alertdialog", { name: "First question" }).waitFor();
    expect(await help.count()).toBe(0);
  });
});

describe('the "More applications" menu', () => {
  const overflowedPage = async (size: { width: number; height: number }) => {
    const context = await harness.newContext();
    const page = await harness.openPage(context, {
      replies: harness.defaultReplies([
        notesApplication(harness.origin),
        boardApplication(harness.origin),
        manyApplication(harness.origin),
      ]),
    });
    await page.setViewportSize(size);
    const trigger = page.getByRole("button", { name: "More applications" });
    await trigger.waitFor();
    return { page, trigger };
  };

  it.each([
    { width: 1280, height: 800 },
    { width: 840, height: 600 },
  ])("opens beside the bar and stays inside a $width x $height window", async (size) => {
    const { page, trigger } = await overflowedPage(size);
    await trigger.click();
    const more = menu(page, "More applications");
    await more.waitFor();
    const items = more.getByRole("menuitemradio");
    expect(await items.count()).toBeGreaterThan(8);

    const [triggerBox, menuBox] = [await trigger.boundingBox(), await more.boundingBox()];
    expect(menuBox!.x).toBeGreaterThanOrEqual(triggerBox!.x + triggerBox!.width);
    expect(menuBox!.y).toBeGreaterThanOrEqual(0);
    expect(menuBox!.x + menuBox!.width).toBeLessThanOrEqual(size.width);
    expect(menuBox!.y + menuBox!.height).toBeLessThanOrEqual(size.height);
    // The items that do not fit are reached by scrolling the menu.
    const lastItem = items.last();
    await lastItem.scrollIntoViewIfNeeded();
    const lastBox = await lastItem.boundingBox();
    expect(lastBox!.y + lastBox!.height).toBeLessThanOrEqual(menuBox!.y + menuBox!.height + 1);
  });

  it("is driven by the keyboard and opens the chosen container", async () => {
    const { page, trigger } = await overflowedPage({ width: 1280, height: 800 });
    await trigger.focus();
    await page.keyboard.press("ArrowDown");
    const more = menu(page, "More applications");
    const labels = await more.getByRole("menuitemradio").allTextContents();
    expect(labels.at(-1)).toBe("Zulu");
    await expectFocus(page, labels[0]);

    await page.keyboard.press("ArrowUp");
    await expectFocus(page, "Zulu");
    await page.keyboard.press("ArrowDown");
    await expectFocus(page, labels[0]);
    await page.keyboard.press("End");
    await expectFocus(page, "Zulu");
    await page.keyboard.press("Home");
    await expectFocus(page, labels[0]);
    await page.keyboard.press("w");
    await expectFocus(page, "Whiskey");

    await page.keyboard.press("Escape");
    await expect.poll(() => more.count()).toBe(0);
    await expectFocus(page, "More applications");

    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("v");
    await expectFocus(page, "Victor");
    await page.keyboard.press("Enter");
    await page.getByRole("separator", { name: "Resize left container" }).waitFor();
    await expect.poll(() => trigger.getAttribute("class")).toContain("application-bar__button--selected");
    await trigger.click();
    await expect(more.getByRole("menuitemradio", { name: "Victor" }).getAttribute("aria-checked")).resolves.toBe("true");
  });
});
